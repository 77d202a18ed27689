// The folder window: the linked file controls, the import and its one-way states.
#include "UrlCatcher.h"
#include "WindowsFixture.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace vernisel::test {
namespace {

using FolderWindowTest = WindowsTest;

TEST_F(FolderWindowTest, EachSideLinksDriveFolderAndFileList) {
    struct Side {
        const char* name;
        TDriveComboBox* drive;
        TDirectoryListBox* folders;
        TFileListBox* files;
    };
    const std::string folder = MakeFolder("side");
    WriteFile(folder + "/picture.jpg", "x");
    for (const Side& side :
         {Side{"source", Form1->DriveComboBox1, Form1->DirectoryListBox1, Form1->FileListBox1},
          Side{"destination", Form1->DriveComboBox2, Form1->DirectoryListBox2,
               Form1->FileListBox2}}) {
        SCOPED_TRACE(side.name);
        side.folders->SetDirectoryBytes(folder);
        EXPECT_EQ(side.files->DirectoryBytes(), folder);
        EXPECT_EQ(side.files->Names(), std::vector<std::string>{"picture.jpg"});
        side.drive->SetDrive("/");
        EXPECT_EQ(side.folders->DirectoryBytes(), "/");
        EXPECT_EQ(side.files->DirectoryBytes(), "/");
    }
}

TEST_F(FolderWindowTest, ImportThenTheButtonsSwitchForGood) {
    const std::string source = MakeFolder("photos");
    const std::string dest = MakeFolder("album");
    WriteFile(source + "/one.jpg", "1");
    ChooseFolders(source, dest);

    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    EXPECT_EQ(ReadFile(dest + "/wwws/images/1.jpg"), "1");
    EXPECT_FALSE(Form1->Button1->isEnabled());
    EXPECT_TRUE(Form1->Button2->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Other folders picked afterwards do not bring the import back.
    const std::string other = MakeFolder("other");
    ChooseFolders(other, other);
    EXPECT_FALSE(Form1->Button1->isEnabled());
    EXPECT_TRUE(Form1->Button2->isEnabled());
}

TEST_F(FolderWindowTest, SameFolderOnBothSidesImportsItsPlainFilesIntoANewCollection) {
    const std::string folder = MakeFolder("both");
    WriteFile(folder + "/b.txt", "b");
    WriteFile(folder + "/A.jpg", "a");
    MakeFolder("both/nested");
    ChooseFolders(folder, folder);

    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    EXPECT_EQ(ReadFile(folder + "/wwws/images/1.jpg"), "a");
    EXPECT_EQ(ReadFile(folder + "/wwws/images/2.jpg"), "b");
    EXPECT_FALSE(Exists(folder + "/wwws/images/3.jpg"));
    EXPECT_TRUE(shown_.empty());
}

TEST_F(FolderWindowTest, ImportTakesTheSourceFolderAsItIsWhenPressed) {
    const std::string source = MakeFolder("photos");
    const std::string dest = MakeFolder("album");
    WriteFile(source + "/b.jpg", "early");
    ChooseFolders(source, dest);
    // Added after the folder was chosen, and first in name order.
    WriteFile(source + "/a.jpg", "late");

    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    EXPECT_EQ(ReadFile(dest + "/wwws/images/1.jpg"), "late");
    EXPECT_EQ(ReadFile(dest + "/wwws/images/2.jpg"), "early");
}

TEST_F(FolderWindowTest, GoingOnReplacesTheFolderWindowByTheCollectionWindow) {
    const std::string folder = MakeFolder("album");
    ChooseFolders(folder, folder);
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    QTest::mouseClick(Form1->Button2, Qt::LeftButton);
    EXPECT_TRUE(Form2->isVisible());
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_FALSE(Application->Terminated());
}

// Only F1 alone asks for the help; with a modifier it is some other shortcut.
TEST_F(FolderWindowTest, PlainF1OpensTheHelpFileF1WithAModifierDoesNot) {
    // Installed: the page at the help file's path.
    const std::string installed = MakeFolder("installed") + "/help.html";
    WriteFile(installed, "<html></html>");
    Application->SetHelpFile(QString::fromStdString(installed));
    struct Case {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    };
    const Case cases[] = {
        {"F1", Qt::NoModifier, true},
        {"Ctrl+F1", Qt::ControlModifier, false},
        {"Shift+F1", Qt::ShiftModifier, false},
        {"Alt+F1", Qt::AltModifier, false},
        {"Meta+F1", Qt::MetaModifier, false},
        {"Ctrl+Shift+F1", Qt::ControlModifier | Qt::ShiftModifier, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UrlCatcher desktop({"file"});
        QTest::keyClick(Form1, Qt::Key_F1, c.modifiers);
        if (c.opens) {
            ASSERT_EQ(desktop.opened.size(), 1);
            EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(Application->HelpFile()));
        } else {
            EXPECT_TRUE(desktop.opened.empty());
        }
    }
    EXPECT_TRUE(shown_.empty());
}

// Opens, through the desktop, the page F1 finds and returns it; empty when nothing
// was opened.
QString PageOpenedByF1() {
    UrlCatcher desktop({"file"});
    QTest::keyClick(Form1, Qt::Key_F1);
    return desktop.opened.size() == 1 ? desktop.opened[0].toLocalFile() : QString();
}

// Whether a file is the program's help page.
bool IsTheHelpPage(const QString& path) {
    QFile page(path);
    return QFileInfo(page).fileName() == "help.html" && page.open(QIODevice::ReadOnly) &&
           QString::fromUtf8(page.readAll()).contains(QString::fromUtf8("Преобразовать картинки"));
}

TEST_F(FolderWindowTest, F1InAProgramThatIsNotInstalledOpensThePageOfItsBuild) {
    // Not installed: nothing at the help file's path.
    Application->SetHelpFile(QString::fromStdString(*temp_ / "usr/share/vernisel/help.html"));

    // Where start-up tells the program to look (in a developer's build, the sources).
    const QString found = PageOpenedByF1();
    EXPECT_TRUE(IsTheHelpPage(found)) << found.toStdString();

    // The build folder of the program, where the build puts the page beside it.
    const QString programFolder = QString::fromUtf8(VERNISEL_PROGRAM_DIR);
    Application->SetHelpSearchFolders({programFolder});
    const QString beside = PageOpenedByF1();
    EXPECT_EQ(beside, QDir(programFolder).filePath("help.html"));
    EXPECT_TRUE(IsTheHelpPage(beside));
    EXPECT_TRUE(shown_.empty());
}

TEST_F(FolderWindowTest, F1WithNoPageAnywhereSaysWhereItLooked) {
    const QString installed = QString::fromStdString(*temp_ / "usr/share/vernisel/help.html");
    const QString build = QString::fromStdString(*temp_ / "build");
    Application->SetHelpFile(installed);
    Application->SetHelpSearchFolders({build});
    UrlCatcher desktop({"file"});
    QTest::keyClick(Form1, Qt::Key_F1);
    EXPECT_TRUE(desktop.opened.isEmpty());
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].caption, "Vernisel");
    EXPECT_EQ(shown_[0].text, QString::fromUtf8("Файл справки не найден. Он искался здесь:\n") +
                                  installed + "\n" + build + "/help.html");
}

} // namespace
} // namespace vernisel::test
