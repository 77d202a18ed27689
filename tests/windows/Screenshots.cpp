// Renders each of the program's windows for the documentation:
//   windows_screenshots --screenshot DIR
// writes DIR/form1.png, DIR/form2.png and DIR/form3.png (client areas only). The folder
// lists show a small sample tree made for the purpose, so the pictures do not depend on
// what the root folder of the machine holds.
#include "platform/Application.h"
#include "windows/Program.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"
#include "windows/Unit3.h"

#include <QDir>
#include <QPixmap>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "--screenshot") != 0) {
        std::fprintf(stderr, "usage: %s --screenshot DIR\n", argv[0]);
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
    vernisel::Form1->DirectoryListBox1->SetDirectory(photos);
    vernisel::Form1->DirectoryListBox2->SetDirectory(album);
    // On the left a folder is highlighted but not chosen, so the picture shows how the
    // chosen folder (bold, an open folder) differs from a highlighted one.
    QListWidget* left = vernisel::Form1->DirectoryListBox1;
    left->setCurrentRow(left->count() - 3);
    vernisel::Form2->Show();
    vernisel::Form3->Show();
    QApplication::processEvents();

    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", argv[2]);
        return 1;
    }
    const struct {
        QWidget* form;
        const char* name;
    } shots[] = {{vernisel::Form1, "form1.png"},
                 {vernisel::Form2, "form2.png"},
                 {vernisel::Form3, "form3.png"}};
    for (const auto& shot : shots) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(shot.name));
        if (!shot.form->grab().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
