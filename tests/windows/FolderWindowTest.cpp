// The folder window: the linked file controls, the import and its one-way states.
#include "QuestionBoxes.h"
#include "WindowsFixture.h"
#include "support/Snapshot.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <utility>
#include <vector>

namespace vernisel::test {
namespace {

using FolderWindowTest = WindowsTest;

TEST_F(FolderWindowTest, EachSideLinksDriveFolderAndFileList) {
    struct Side {
        const char* name;
        qt::DriveComboBox* drive;
        qt::FolderList* folders;
        qt::FileList* files;
    };
    const std::string folder = MakeFolder("side");
    WriteFile(folder + "/picture.jpg", "x");
    for (const Side& side :
         {Side{"source", qt::Widget(Form1->DriveComboBox1), qt::Widget(Form1->DirectoryListBox1),
               qt::Widget(Form1->FileListBox1)},
          Side{"destination", qt::Widget(Form1->DriveComboBox2),
               qt::Widget(Form1->DirectoryListBox2), qt::Widget(Form1->FileListBox2)}}) {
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

    QTest::mouseClick(qt::Widget(Form1->Button1), Qt::LeftButton);
    EXPECT_EQ(ReadFile(dest + "/wwws/images/1.jpg"), "1");
    EXPECT_FALSE(qt::Widget(Form1->Button1)->isEnabled());
    EXPECT_TRUE(qt::Widget(Form1->Button2)->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Other folders picked afterwards do not bring the import back.
    const std::string other = MakeFolder("other");
    ChooseFolders(other, other);
    EXPECT_FALSE(qt::Widget(Form1->Button1)->isEnabled());
    EXPECT_TRUE(qt::Widget(Form1->Button2)->isEnabled());
}

// Folders that cannot make a good album: the import does not start, nothing is made,
// the user is told what is wrong with which folder and what to do, and may choose again.
class MistakeStopsTheImport;

struct MistakeCase {
    const char* name;
    // Makes the folders under the test's folder; gives the source and destination.
    std::function<std::pair<std::string, std::string>(MistakeStopsTheImport&)> folders;
    // The message, with %S for the source and %D for the destination.
    const char* message;
};

void PrintTo(const MistakeCase& c, std::ostream* os) {
    *os << c.name;
}

class MistakeStopsTheImport : public FolderWindowTest,
                              public ::testing::WithParamInterface<MistakeCase> {
public:
    using WindowsTest::MakeFolder;
    using WindowsTest::MakeFolderWithAPhoto;
    using WindowsTest::WriteFile;
};

TEST_P(MistakeStopsTheImport, BeforeTheFirstCopyAndTheWindowStaysAsItWas) {
    const MistakeCase& c = GetParam();
    const auto [source, dest] = c.folders(*this);
    ChooseFolders(source, dest);
    const auto before = Snapshot(temp_->Path());

    QTest::mouseClick(qt::Widget(Form1->Button1), Qt::LeftButton);

    QString expected = QString::fromUtf8(c.message);
    expected.replace("%S", QString::fromStdString(source));
    expected.replace("%D", QString::fromStdString(dest));
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].caption, "Vernisel");
    EXPECT_EQ(shown_[0].text, expected);
    EXPECT_FALSE(shown_[0].busyCursorStillShown);
    EXPECT_EQ(Snapshot(temp_->Path()), before) << "nothing is made";
    EXPECT_TRUE(qt::Widget(Form1->Button1)->isEnabled());
    EXPECT_FALSE(qt::Widget(Form1->Button2)->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Mistakes, MistakeStopsTheImport,
    ::testing::Values(
        MistakeCase{
            "FolderWithNoFiles",
            [](MistakeStopsTheImport& fixture) {
                return std::pair{fixture.MakeFolder("Pictures"), fixture.MakeFolder("album")};
            },
            "В папке «%S» нет файлов, которые можно скопировать в альбом. Ничего не "
            "скопировано.\nВыберите слева папку с фотографиями: двойной щелчок по папке "
            "или клавиша Enter открывает её, а одиночный щелчок только выделяет."},
        MistakeCase{"SameFolderOnBothSides",
                    [](MistakeStopsTheImport& fixture) {
                        const std::string both = fixture.MakeFolderWithAPhoto("both");
                        return std::pair{both, both};
                    },
                    "Папка с изображениями и папка коллекции — одна и та же папка: «%S». Ничего "
                    "не скопировано.\nВыберите справа для коллекции другую папку."},
        MistakeCase{"CollectionInTheAlbumOfThePhotographs",
                    [](MistakeStopsTheImport& fixture) {
                        const std::string source = fixture.MakeFolderWithAPhoto("photos");
                        fixture.MakeFolder("photos/wwws");
                        return std::pair{source, fixture.MakeFolder("photos/wwws/images")};
                    },
                    "Папка коллекции «%D» лежит в папке «%S/wwws», где альбом папки с "
                    "изображениями. Ничего не скопировано.\nВыберите справа для коллекции "
                    "папку вне «%S/wwws»."}),
    [](const auto& test) { return std::string(test.param.name); });

// An album whose folder changed since it was made: a photograph added before the others.
// The refusal says what changed and where, and offers the whole album again in a new
// folder beside the chosen one.
class ChangedFolderTest : public FolderWindowTest {
protected:
    void SetUp() override {
        FolderWindowTest::SetUp();
        source_ = MakeFolder("photos");
        dest_ = MakeFolder("album");
        WriteFile(source_ + "/b.jpg", "photo b");
        WriteFile(source_ + "/c.jpg", "photo c");
        ChooseFolders(source_, dest_);
        QTest::mouseClick(qt::Widget(Form1->Button1), Qt::LeftButton);
        ASSERT_TRUE(Exists(dest_ + "/wwws/images/2.jpg"));
        // The next run of the program, after a photograph was added.
        keep_.reset(temp_.release());
        FolderWindowTest::TearDown();
        FolderWindowTest::SetUp();
        // Of another size than the image of number 1, whatever the clock's grain.
        WriteFile(source_ + "/a.jpg", "photo aa");
        ChooseFolders(source_, dest_);
        Application->ChoiceHook = nullptr; // the question box itself, answered
    }
    void TearDown() override {
        FolderWindowTest::TearDown();
        keep_.reset();
    }

    QString Expected(const char* folder) const {
        return QString::fromStdString(
            "С тех пор как был сделан альбом в папке «" + dest_ + "», в папке «" + source_ +
            "» добавили, удалили или переименовали файлы (или изменили какой-то из них).\n"
            "Первый номер, где они расходятся, — 1: в альбоме под этим номером изображение «" +
            dest_ +
            "/wwws/images/1.jpg», а на этом месте в папке теперь файл «a.jpg».\n"
            "Если дополнить этот альбом, фотографии в нём перепутаются, поэтому ничего не "
            "скопировано.\n\nМожно создать рядом новую папку коллекции «" +
            keep_->At(folder) + "», выбрать её справа и скопировать все фотографии туда.");
    }

    std::string source_;
    std::string dest_;
    std::unique_ptr<TempFolder> keep_;
};

TEST_F(ChangedFolderTest, EscapeMakesNothing) {
    const auto before = Snapshot(keep_->Path());
    const BoxAnswerer answerer([](QMessageBox& box) { PressKey(box, Qt::Key_Escape); });
    QTest::mouseClick(qt::Widget(Form1->Button1), Qt::LeftButton);
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(answerer.Seen()[0].text, Expected("album (2)"));
    EXPECT_EQ(answerer.Seen()[0].buttons,
              (QStringList{QString::fromUtf8("Создать «album (2)»"), QString::fromUtf8("Отмена")}));
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(Snapshot(keep_->Path()), before) << "nothing is made";
    EXPECT_EQ(qt::Widget(Form1->DirectoryListBox2)->DirectoryBytes(), dest_);
    EXPECT_TRUE(qt::Widget(Form1->Button1)->isEnabled());
    EXPECT_FALSE(qt::Widget(Form1->Button2)->isEnabled());
}

TEST_F(ChangedFolderTest, EnterMakesANewFolderBesideChoosesItAndFillsIt) {
    // "album (2)" is taken: the next free name is "album (3)".
    test::MakeFolder(keep_->At("album (2)"));
    const BoxAnswerer answerer([](QMessageBox& box) { PressKey(box, Qt::Key_Return); });
    QTest::mouseClick(qt::Widget(Form1->Button1), Qt::LeftButton);
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(answerer.Seen()[0].text, Expected("album (3)"));
    const std::string made = keep_->At("album (3)");
    EXPECT_EQ(qt::Widget(Form1->DirectoryListBox2)->DirectoryBytes(), made);
    EXPECT_EQ(ReadFile(made + "/wwws/images/1.jpg"), "photo aa");
    EXPECT_EQ(ReadFile(made + "/wwws/images/2.jpg"), "photo b");
    EXPECT_EQ(ReadFile(made + "/wwws/images/3.jpg"), "photo c");
    // The album chosen first is left as it was.
    EXPECT_EQ(ReadFile(dest_ + "/wwws/images/1.jpg"), "photo b");
    EXPECT_FALSE(Exists(dest_ + "/wwws/images/3.jpg"));
    EXPECT_TRUE(shown_.empty());
    EXPECT_FALSE(qt::Widget(Form1->Button1)->isEnabled());
    EXPECT_TRUE(qt::Widget(Form1->Button2)->isEnabled());
}

// An album made from this folder, and then more photographs after the last one: the
// next import adds them.
TEST_F(FolderWindowTest, AnAlbumOfThisFolderTakesThePhotographsAddedAtItsEnd) {
    const std::string source = MakeFolder("photos");
    const std::string dest = MakeFolder("album");
    WriteFile(source + "/a.jpg", "photo a");
    ChooseFolders(source, dest);
    QTest::mouseClick(qt::Widget(Form1->Button1), Qt::LeftButton);
    WriteFile(source + "/b.jpg", "photo b");
    // The next run of the program.
    const std::unique_ptr<TempFolder> keep(temp_.release()); // outlives the first program
    TearDown();
    SetUp();
    ChooseFolders(source, dest);
    QTest::mouseClick(qt::Widget(Form1->Button1), Qt::LeftButton);
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(ReadFile(dest + "/wwws/images/1.jpg"), "photo a");
    EXPECT_EQ(ReadFile(dest + "/wwws/images/2.jpg"), "photo b");
    EXPECT_TRUE(qt::Widget(Form1->Button2)->isEnabled());
}

TEST_F(FolderWindowTest, ImportTakesTheSourceFolderAsItIsWhenPressed) {
    const std::string source = MakeFolder("photos");
    const std::string dest = MakeFolder("album");
    WriteFile(source + "/b.jpg", "early");
    ChooseFolders(source, dest);
    // Added after the folder was chosen, and first in name order.
    WriteFile(source + "/a.jpg", "late");

    QTest::mouseClick(qt::Widget(Form1->Button1), Qt::LeftButton);
    EXPECT_EQ(ReadFile(dest + "/wwws/images/1.jpg"), "late");
    EXPECT_EQ(ReadFile(dest + "/wwws/images/2.jpg"), "early");
}

TEST_F(FolderWindowTest, GoingOnReplacesTheFolderWindowByTheCollectionWindow) {
    ChooseFolders(MakeFolderWithAPhoto("photos"), MakeFolder("album"));
    QTest::mouseClick(qt::Widget(Form1->Button1), Qt::LeftButton);
    QTest::mouseClick(qt::Widget(Form1->Button2), Qt::LeftButton);
    EXPECT_TRUE(qt::Widget(Form2)->isVisible());
    EXPECT_FALSE(qt::Widget(Form1)->isVisible());
    EXPECT_FALSE(Application->Terminated());
}

// Only F1 alone asks for the help; with a modifier it is some other shortcut.
TEST_F(FolderWindowTest, PlainF1OpensTheHelpFileF1WithAModifierDoesNot) {
    // Installed: the page at the help file's path.
    const std::string installed = MakeFolder("installed") + "/help.html";
    WriteFile(installed, "<html></html>");
    Application->SetHelpFile(installed);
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
        const FakeOpener desktop;
        QTest::keyClick(qt::Widget(Form1), Qt::Key_F1, c.modifiers);
        if (c.opens) {
            ASSERT_TRUE(WaitFor([&] { return !desktop.Opened().empty(); }));
            EXPECT_EQ(desktop.Opened(), QList<QUrl>{QUrl::fromLocalFile(
                                            QString::fromStdString(Application->HelpFile()))});
        } else {
            EXPECT_TRUE(desktop.Opened().empty());
        }
    }
    EXPECT_TRUE(shown_.empty());
}

// Opens, through the desktop, the page F1 finds and returns it; empty when nothing
// was opened.
QString PageOpenedByF1() {
    const FakeOpener desktop;
    QTest::keyClick(qt::Widget(Form1), Qt::Key_F1);
    WaitFor([&] { return !desktop.Opened().empty(); });
    return desktop.Opened().size() == 1 ? desktop.Opened()[0].toLocalFile() : QString();
}

// Whether a file is the program's help page.
bool IsTheHelpPage(const QString& path) {
    QFile page(path);
    return QFileInfo(page).fileName() == "help.html" && page.open(QIODevice::ReadOnly) &&
           QString::fromUtf8(page.readAll()).contains(QString::fromUtf8("Преобразовать картинки"));
}

TEST_F(FolderWindowTest, F1InAProgramThatIsNotInstalledOpensThePageOfItsBuild) {
    // Not installed: nothing at the help file's path.
    Application->SetHelpFile(*temp_ / "usr/share/vernisel/help.html");

    // Where start-up tells the program to look (in a developer's build, the sources).
    const QString found = PageOpenedByF1();
    EXPECT_TRUE(IsTheHelpPage(found)) << found.toStdString();

    // The build folder of the program, where the build puts the page beside it.
    const QString programFolder = QString::fromUtf8(VERNISEL_PROGRAM_DIR);
    Application->SetHelpSearchFolders({programFolder.toStdString()});
    const QString beside = PageOpenedByF1();
    EXPECT_EQ(beside, QDir(programFolder).filePath("help.html"));
    EXPECT_TRUE(IsTheHelpPage(beside));
    EXPECT_TRUE(shown_.empty());
}

TEST_F(FolderWindowTest, F1WithNoPageAnywhereSaysWhereItLooked) {
    const QString installed = QString::fromStdString(*temp_ / "usr/share/vernisel/help.html");
    const QString build = QString::fromStdString(*temp_ / "build");
    Application->SetHelpFile(installed.toStdString());
    Application->SetHelpSearchFolders({build.toStdString()});
    const FakeOpener desktop;
    QTest::keyClick(qt::Widget(Form1), Qt::Key_F1);
    EXPECT_TRUE(desktop.Opened().isEmpty());
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].caption, "Vernisel");
    EXPECT_EQ(shown_[0].text, QString::fromUtf8("Файл справки не найден. Он искался здесь:\n") +
                                  installed + "\n" + build + "/help.html");
}

// A small disk for a test: a tmpfs of the given size on a folder, in a mount namespace
// of the test's own process (each test runs in a process of its own). Unmounted when it
// goes, so that the test's folder can be removed.
class SmallDisk {
public:
    SmallDisk(const std::string& folder, const std::string& size) : folder_(folder) {
        if (::unshare(CLONE_NEWNS) != 0) {
            why_ = std::string("no mount namespace of its own: ") + std::strerror(errno);
        } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            why_ = std::string("/ cannot be made private: ") + std::strerror(errno);
        } else if (::mount("vernisel-test", folder.c_str(), "tmpfs", 0, ("size=" + size).c_str()) !=
                   0) {
            why_ = std::string("no tmpfs: ") + std::strerror(errno);
        }
    }
    ~SmallDisk() {
        if (why_.empty()) {
            ::umount2(folder_.c_str(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Why there is no small disk; empty when there is.
    const std::string& Why() const { return why_; }

private:
    std::string folder_;
    std::string why_;
};

// Three photographs of 400 KiB onto a disk of 1 MiB: the user is asked, with both
// figures, and "Не начинать" copies nothing and leaves the window as it was; "Начать
// копирование" copies what fits and names what does not.
TEST_F(FolderWindowTest, FilesThatWillNotFitAreCopiedOnlyWhenTheUserSaysSo) {
    const std::string source = MakeFolder("photos");
    const std::string dest = MakeFolder("stick");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        WriteFile(source + "/" + name, QByteArray(400 << 10, name[0]));
    }
    const SmallDisk disk(dest, "1m");
    if (!disk.Why().empty()) {
        GTEST_SKIP() << disk.Why();
    }
    ChooseFolders(source, dest);
    QStringList asked;
    bool answer = false;
    Application->QuestionHook = [&](const std::string& caption, const std::string& text) {
        EXPECT_EQ(caption, "Vernisel");
        asked << QString::fromStdString(text);
        return answer;
    };
    const QString question = QString::fromUtf8(
        "На диске коллекции не хватит места для всех изображений.\n"
        "Нужно скопировать: 1,2 МБ\n"
        "Свободно на диске: 1,0 МБ\n\n"
        "Начать копирование всё равно? Файлы, которые не поместятся, будут названы в конце.");

    QTest::mouseClick(qt::Widget(Form1->Button1), Qt::LeftButton);
    EXPECT_EQ(asked, QStringList{question});
    EXPECT_FALSE(Exists(dest + "/wwws"));
    EXPECT_TRUE(qt::Widget(Form1->Button1)->isEnabled());
    EXPECT_FALSE(qt::Widget(Form1->Button2)->isEnabled());
    EXPECT_TRUE(shown_.empty());

    answer = true;
    QTest::mouseClick(qt::Widget(Form1->Button1), Qt::LeftButton);
    EXPECT_EQ(asked, (QStringList{question, question}));
    EXPECT_EQ(ReadFile(dest + "/wwws/images/1.jpg"), QByteArray(400 << 10, 'a'));
    EXPECT_EQ(ReadFile(dest + "/wwws/images/2.jpg"), QByteArray(400 << 10, 'b'));
    EXPECT_FALSE(Exists(dest + "/wwws/images/3.jpg"));
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].text, QString::fromUtf8("Не удалось скопировать 1 файл:\n"
                                                "c.jpg — на диске коллекции нет места"));
    EXPECT_FALSE(qt::Widget(Form1->Button1)->isEnabled());
    EXPECT_TRUE(qt::Widget(Form1->Button2)->isEnabled());
}

TEST_F(FolderWindowTest, FilesThatFitAreCopiedWithoutAQuestion) {
    const std::string source = MakeFolder("photos");
    const std::string dest = MakeFolder("album");
    WriteFile(source + "/a.jpg", "photo a");
    ChooseFolders(source, dest);
    int asked = 0;
    Application->QuestionHook = [&](const std::string&, const std::string&) {
        ++asked;
        return false;
    };
    QTest::mouseClick(qt::Widget(Form1->Button1), Qt::LeftButton);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(ReadFile(dest + "/wwws/images/1.jpg"), "photo a");
}

// When no program takes the page, F1 says where the page is, so that it can be opened
// by hand; the answer of the opener can come late, so the test waits for it.
TEST_F(FolderWindowTest, F1WithNoProgramForThePageSaysWhereThePageIs) {
    const std::string page = MakeFolder("installed") + "/help.html";
    WriteFile(page, "<html></html>");
    Application->SetHelpFile(page);
    struct Case {
        const char* what;
        int status;
        bool present;
        bool told;
    };
    const Case cases[] = {
        {"the page opens", 0, true, false},
        {"no program for the page (xdg-open's 3)", 3, true, true},
        {"the browser fails, as one run as root does (4)", 4, true, true},
        {"no opener at all", 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shown_.clear();
        const FakeOpener desktop(c.status, c.present);
        QTest::keyClick(qt::Widget(Form1), Qt::Key_F1);
        if (c.present) {
            ASSERT_TRUE(WaitFor([&] { return !desktop.Opened().empty(); }));
            EXPECT_EQ(desktop.Opened(), QList<QUrl>{QUrl::fromLocalFile(
                                            QString::fromStdString(Application->HelpFile()))});
        }
        if (c.told) {
            ASSERT_TRUE(WaitFor([&] { return !shown_.empty(); }));
            ASSERT_EQ(shown_.size(), 1u);
            EXPECT_EQ(shown_[0].caption, "Vernisel");
            EXPECT_EQ(shown_[0].text,
                      QString::fromUtf8("Не удалось открыть справку: нет программы, которая "
                                        "показала бы её.\nОткройте этот файл в браузере:\n") +
                          QString::fromStdString(page));
        } else {
            // Long enough for the opener's end to be seen: its poll runs every 100 ms.
            QTest::qWait(500);
            EXPECT_TRUE(shown_.empty());
        }
    }
}

} // namespace
} // namespace vernisel::test
