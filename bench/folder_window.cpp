// How long choosing a big folder freezes the folder window, against the bare listing.
//   vernisel-bench-folder-window DIR [ROUNDS]
// Each round, in alternating order, times
//   listing: ListSourceFiles(DIR), what the file list has to read and sort anyway;
//   visible: a shown folder list and its shown file list move from an empty folder to
//            DIR, up to the end of the event processing that lays out and paints them
//            (the destination side, whose file list the user can see);
//   hidden:  the same with the file list hidden, as the source side has it.
// Prints the medians and the ratios to the listing. Runs on any Qt platform; bench/run
// uses "offscreen". The page cache is warm for all three: they read the same folder.
#include "listing/FileListing.h"
#include "platform/qt/FileControls.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

struct Window {
    QWidget frame;
    vernisel::qt::FolderList* folders;
    vernisel::qt::FileList* files;

    explicit Window(bool filesVisible) {
        auto* layout = new QHBoxLayout(&frame);
        folders = new vernisel::qt::FolderList(&frame);
        files = new vernisel::qt::FileList(&frame);
        layout->addWidget(folders);
        layout->addWidget(files);
        frame.resize(365, 244);
        folders->SetFileList(files);
        files->setVisible(filesVisible);
        frame.show();
        QApplication::processEvents();
    }
};

// Milliseconds from the folder change to the window idle again with the list filled.
double TimeFolderChange(Window& window, const std::string& empty, const std::string& big,
                        std::size_t expected) {
    window.folders->SetDirectoryBytes(empty);
    QApplication::processEvents();
    const auto start = Clock::now();
    window.folders->SetDirectoryBytes(big);
    QApplication::processEvents();
    const auto stop = Clock::now();
    if (static_cast<std::size_t>(window.files->model()->rowCount()) != expected) {
        std::fprintf(stderr, "the file list holds %d names, the folder %zu\n",
                     window.files->model()->rowCount(), expected);
        std::exit(1);
    }
    return std::chrono::duration<double, std::milli>(stop - start).count();
}

double TimeListing(const std::string& big, std::size_t& count) {
    const auto start = Clock::now();
    count = vernisel::ListSourceFiles(big).size();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2 || argc > 3) {
        std::fputs("usage: vernisel-bench-folder-window DIR [ROUNDS]\n", stderr);
        return 2;
    }
    const std::string big = QDir(QString::fromLocal8Bit(argv[1])).absolutePath().toStdString();
    const int rounds = argc == 3 ? std::max(1, std::atoi(argv[2])) : 5;
    QTemporaryDir emptyDir;
    if (!emptyDir.isValid())
        return 1;
    const std::string empty = emptyDir.path().toStdString();

    Window visible(true);
    Window hidden(false);
    std::size_t expected = 0;
    TimeListing(big, expected); // reads the folder into the page cache for all three

    std::vector<double> listing, shown, unseen;
    for (int round = 0; round < rounds; ++round) {
        std::size_t count = 0;
        // Alternate which comes first, so that neither always follows the other.
        if (round % 2 == 0) {
            listing.push_back(TimeListing(big, count));
            shown.push_back(TimeFolderChange(visible, empty, big, expected));
            unseen.push_back(TimeFolderChange(hidden, empty, big, expected));
        } else {
            unseen.push_back(TimeFolderChange(hidden, empty, big, expected));
            shown.push_back(TimeFolderChange(visible, empty, big, expected));
            listing.push_back(TimeListing(big, count));
        }
    }
    const double base = Median(listing);
    std::printf("files %zu, rounds %d\n", expected, rounds);
    std::printf("listing %.1f ms\n", base);
    std::printf("visible %.1f ms ratio %.2f\n", Median(shown), Median(shown) / base);
    std::printf("hidden %.1f ms ratio %.2f\n", Median(unseen), Median(unseen) / base);
    return 0;
}
