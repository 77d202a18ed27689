// Renders each of the program's windows for the documentation:
//   windows_screenshots --screenshot DIR
// writes DIR/form1.png, DIR/form2.png and DIR/form3.png (client areas only), and
// DIR/progress.png, the progress window of an import under way. With --messages DIR it
// writes instead the messages a user meets on the way: after a stopped import
// (stopped.png, and with files not copied, stopped-and-failed.png), before an import
// that will not fit (no-room.png), when no program opens the help page
// (help-not-opened.png), and the folder window before and after a folder is made in
// the destination by another program (folders-before.png, folders-after.png).
// The folder lists show
// a small sample tree made for the purpose, so the pictures do not depend on what the
// root folder of the machine holds; the import is a stand-in that reports figures.
#include "platform/Application.h"
#include "platform/qt/Native.h"
#include "platform/qt/ProgressWindow.h"
#include "windows/ImportSummary.h"
#include "windows/LongWork.h"
#include "windows/Program.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"
#include "windows/Unit3.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

namespace {

constexpr std::uint64_t kPhotos = 1250;
constexpr std::uint64_t kPhotoBytes = 3'300'000;

// The progress window of an import a third of the way through 1,250 photos, grabbed
// once the time left shows; false when it could not be written.
bool GrabProgressWindow(const QString& path) {
    using namespace std::chrono_literals;
    bool saved = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<vernisel::qt::ProgressWindow*>(widget);
            if (window != nullptr && window->isVisible() &&
                !window->TimeLeftLabel()->text().isEmpty()) {
                poll.stop();
                saved = window->grab().save(path);
                emit window->StopRequested();
            }
        }
    });
    poll.start();
    vernisel::WorkProgress observer;
    vernisel::RunLongWork(observer, vernisel::WorkStage::Import, [&observer] {
        observer.Start(vernisel::WorkStage::Import,
                       std::vector<std::uint64_t>(kPhotos, kPhotoBytes));
        observer.Begin(kPhotos, 0);
        for (std::uint64_t i = 0; i < 417; ++i) {
            observer.BeginItem(i, "IMG_0000.jpg");
            observer.Copied(kPhotoBytes);
            observer.EndItem(i);
        }
        observer.BeginItem(417, "Отпуск 2024 — закат над морем.jpg");
        observer.Copied(kPhotoBytes / 3);
        while (!observer.StopRequested()) {
            std::this_thread::sleep_for(10ms);
        }
    });
    return saved;
}

// Grabs the message box that show() opens, then closes it; false when none opened or
// it could not be saved.
bool GrabMessageBox(const QString& path, const std::function<void()>& show) {
    bool saved = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            poll.stop();
            saved = box->grab().save(path);
            box->done(0);
        }
    });
    poll.start();
    show();
    return saved;
}

// The messages of the import, the room check and the help, as the program shows them.
bool GrabMessages(const QString& folder, const QString& album) {
    using vernisel::Application;
    vernisel::ImportReport stopped;
    stopped.copied = 104;
    stopped.cancelled = true;
    vernisel::ImportReport failedToo = stopped;
    failedToo.failed = {{"IMG_0105.JPG", 105, vernisel::CopyFailure::DiskFull},
                        {"IMG_0106.JPG", 106, vernisel::CopyFailure::Changed}};
    vernisel::ImportRoom room;
    room.toCopy = 1'288'490'189;
    room.free = 209'715'200;
    room.known = true;
    // The help page is there, but no program can open it: PATH holds no opener.
    const QString page = QDir(folder).filePath(QStringLiteral("help.html"));
    QFile(page).open(QIODevice::WriteOnly);
    Application->SetHelpFile(QFile::encodeName(page).toStdString());
    const QByteArray path = qgetenv("PATH");
    const struct {
        const char* name;
        std::function<void()> show;
    } shots[] = {
        {"stopped.png", [&] { vernisel::ShowImportOutcome(stopped, 222); }},
        {"stopped-and-failed.png", [&] { vernisel::ShowImportOutcome(failedToo, 222); }},
        {"no-room.png",
         [&] {
             Application->Ask(vernisel::NoRoomQuestion(room), "Начать копирование", "Не начинать");
         }},
        {"help-not-opened.png",
         [&] {
             qputenv("PATH", QFile::encodeName(QDir(folder).filePath(QStringLiteral("no-opener"))));
             Application->ShowHelp();
             qputenv("PATH", path);
         }},
    };
    for (const auto& shot : shots) {
        const QString file = QDir(folder).filePath(QString::fromLatin1(shot.name));
        if (!GrabMessageBox(file, shot.show)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return false;
        }
        std::printf("%s\n", qPrintable(file));
    }
    QFile::remove(page);

    // A folder made in the destination by another program shows by itself.
    if (!vernisel::qt::Widget(vernisel::Form1)
             ->grab()
             .save(QDir(folder).filePath(QStringLiteral("folders-before.png")))) {
        return false;
    }
    QDir(album).mkdir(QStringLiteral("Лето 2026"));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1500) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    const QString after = QDir(folder).filePath(QStringLiteral("folders-after.png"));
    if (!vernisel::qt::Widget(vernisel::Form1)->grab().save(after)) {
        return false;
    }
    std::printf("%s\n", qPrintable(after));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const bool messages = argc == 3 && std::strcmp(argv[1], "--messages") == 0;
    if (argc != 3 || (std::strcmp(argv[1], "--screenshot") != 0 && !messages)) {
        std::fprintf(stderr, "usage: %s --screenshot|--messages DIR\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[2]);
    vernisel::TApplication application(argc, argv);
    vernisel::StartUp();

    const QString sample = QDir::temp().filePath(QStringLiteral("demo"));
    QDir(sample).removeRecursively();
    // Removed again however the tool ends.
    const struct Cleanup {
        QString folder;
        ~Cleanup() { QDir(folder).removeRecursively(); }
    } cleanup{sample};
    const QString photos = QDir(sample).filePath(QStringLiteral("Фото"));
    for (const char* name : {"Дача", "Море", "Новый год"}) {
        QDir().mkpath(QDir(photos).filePath(QString::fromUtf8(name)));
    }
    const QString album = QDir(sample).filePath(QStringLiteral("Альбом"));
    QDir().mkpath(album);
    vernisel::qt::Widget(vernisel::Form1->DirectoryListBox1)->SetDirectory(photos);
    vernisel::qt::Widget(vernisel::Form1->DirectoryListBox2)->SetDirectory(album);
    // On the left a folder is highlighted but not chosen, so the picture shows how the
    // chosen folder (bold, an open folder) differs from a highlighted one.
    QListWidget* left = vernisel::qt::Widget(vernisel::Form1->DirectoryListBox1);
    left->setCurrentRow(left->count() - 3);
    vernisel::Form2->Show();
    vernisel::Form3->Show();
    QApplication::processEvents();

    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", argv[2]);
        return 1;
    }
    if (messages) {
        vernisel::Form2->Hide();
        vernisel::Form3->Hide();
        return GrabMessages(folder, album) ? 0 : 1;
    }
    const struct {
        QWidget* form;
        const char* name;
    } shots[] = {{vernisel::qt::Widget(vernisel::Form1), "form1.png"},
                 {vernisel::qt::Widget(vernisel::Form2), "form2.png"},
                 {vernisel::qt::Widget(vernisel::Form3), "form3.png"}};
    for (const auto& shot : shots) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(shot.name));
        if (!shot.form->grab().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    const QString progress = QDir(folder).filePath(QStringLiteral("progress.png"));
    if (!GrabProgressWindow(progress)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(progress));
        return 1;
    }
    std::printf("%s\n", qPrintable(progress));
    return 0;
}
