#include "platform/qt/FileControls.h"

#include "listing/FileListing.h"
#include "support/QtTestSupport.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

namespace vernisel {
namespace {

using test::TempFolder;
using test::WriteFile;

// The rows' texts, as the view shows them (a folder list's items, a file list's names).
QStringList Texts(const QAbstractItemView& list) {
    QStringList texts;
    const QAbstractItemModel& model = *list.model();
    for (int i = 0; i < model.rowCount(); ++i) {
        texts << model.index(i, 0).data().toString();
    }
    return texts;
}

QListWidgetItem* ItemWithPath(const QListWidget& list, const std::string& path) {
    for (int i = 0; i < list.count(); ++i) {
        if (list.item(i)->data(qt::FolderList::PathRole).toByteArray().toStdString() == path) {
            return list.item(i);
        }
    }
    return nullptr;
}

// A small tree: <tmp>/photos/{2021,2020,.cache} with files in 2021.
class FolderControls : public ::testing::Test {
protected:
    void SetUp() override {
        photos = folder / "photos";
        test::MakeFolder(photos);
        test::MakeFolder(photos + "/2021");
        test::MakeFolder(photos + "/2020");
        test::MakeFolder(photos + "/.cache");
        WriteFile(photos + "/2021/b.png");
        WriteFile(photos + "/2021/A.jpg");
        WriteFile(photos + "/2021/.thumbs");
        dirs.SetFileList(&files);
        dirs.SetMissingWords(" (gone)", "Gone: ");
    }

    TempFolder folder;
    std::string photos;
    qt::FolderList dirs;
    qt::FileList files;
};

TEST_F(FolderControls, RootIsReportedAsSlash) {
    dirs.SetDirectory("/");
    EXPECT_EQ(dirs.Directory(), "/");
    EXPECT_EQ(dirs.DirectoryBytes(), "/");
    EXPECT_EQ(dirs.item(0)->text(), "/");
}

TEST_F(FolderControls, FolderHasNoFinalSeparator) {
    for (const std::string& given : {photos, photos + "/", photos + "//", photos + "/2021/.."}) {
        dirs.SetDirectoryBytes(given);
        EXPECT_EQ(dirs.DirectoryBytes(), photos) << given;
    }
}

TEST_F(FolderControls, ShowsThePathDownToTheFolderThenItsSubfolders) {
    dirs.SetDirectoryBytes(photos);
    const QStringList texts = Texts(dirs);
    // "/", each level of the temporary folder, "photos", then the visible subfolders.
    ASSERT_GE(texts.size(), 4);
    EXPECT_EQ(texts.front(), "/");
    EXPECT_EQ(texts.mid(texts.size() - 3), (QStringList{"photos", "2020", "2021"}));
    EXPECT_EQ(dirs.currentItem()->text(), "photos");
    EXPECT_EQ(ItemWithPath(dirs, photos + "/.cache"), nullptr);
}

TEST_F(FolderControls, EnterOpensASubfolderAndTheFileListFollows) {
    dirs.SetDirectoryBytes(photos);
    QSignalSpy changed(&dirs, &qt::FolderList::Changed);
    dirs.setCurrentItem(ItemWithPath(dirs, photos + "/2021"));
    QTest::keyClick(&dirs, Qt::Key_Return);
    EXPECT_EQ(dirs.DirectoryBytes(), photos + "/2021");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(files.DirectoryBytes(), photos + "/2021");
    EXPECT_EQ(files.Names(), (std::vector<std::string>{"A.jpg", "b.png"}));
    EXPECT_EQ(Texts(files), (QStringList{"A.jpg", "b.png"}));
}

TEST_F(FolderControls, DoubleClickOnAnAncestorGoesUp) {
    dirs.SetDirectoryBytes(photos + "/2021");
    dirs.resize(300, 400);
    dirs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dirs));
    QListWidgetItem* up = ItemWithPath(dirs, folder.Path());
    ASSERT_NE(up, nullptr);
    const QPoint at = dirs.visualItemRect(up).center();
    // A real double-click arrives as a click followed by the double-click event.
    QTest::mouseClick(dirs.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(dirs.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(dirs.DirectoryBytes(), folder.Path());
    EXPECT_EQ(files.DirectoryBytes(), folder.Path());
    EXPECT_TRUE(files.Names().empty());
}

// What a row looks like: its icon as the list draws it at 16 pixels.
QImage IconImage(const QListWidgetItem* item) {
    return item->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST_F(FolderControls, TheChosenFolderStaysMarkedWhereverTheHighlightGoes) {
    dirs.SetDirectoryBytes(photos);
    dirs.resize(300, 400);
    dirs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dirs));
    QListWidgetItem* chosen = ItemWithPath(dirs, photos);
    QListWidgetItem* parent = ItemWithPath(dirs, folder.Path());
    QListWidgetItem* sub2020 = ItemWithPath(dirs, photos + "/2020");
    QListWidgetItem* sub2021 = ItemWithPath(dirs, photos + "/2021");
    ASSERT_TRUE(chosen && parent && sub2020 && sub2021);

    // Highlight elsewhere by the arrow keys, then by a single click: nothing is chosen.
    QTest::keyClick(&dirs, Qt::Key_Down);
    EXPECT_EQ(dirs.currentItem(), sub2020);
    QTest::mouseClick(dirs.viewport(), Qt::LeftButton, Qt::NoModifier,
                      dirs.visualItemRect(sub2021).center());
    EXPECT_EQ(dirs.currentItem(), sub2021);
    EXPECT_TRUE(sub2021->isSelected());
    EXPECT_EQ(dirs.DirectoryBytes(), photos);

    // The chosen row alone is bold and carries the open-folder picture, which differs
    // from both the closed folders and the open folders above it.
    for (int i = 0; i < dirs.count(); ++i) {
        const QListWidgetItem* item = dirs.item(i);
        const bool isChosen = item == chosen;
        EXPECT_EQ(item->font().bold(), isChosen) << item->text().toStdString();
        EXPECT_EQ(item->data(qt::FolderList::ChosenRole).toBool(), isChosen)
            << item->text().toStdString();
    }
    EXPECT_NE(IconImage(chosen), IconImage(sub2021));
    EXPECT_NE(IconImage(chosen), IconImage(parent));
    EXPECT_FALSE(chosen->icon().isNull());

    // On screen, the bold name is wider than the same name in the list's plain font.
    const QFontMetrics plain(dirs.font());
    const QFontMetrics drawn(chosen->font());
    EXPECT_GT(drawn.horizontalAdvance(chosen->text()), plain.horizontalAdvance(chosen->text()));

    // Choosing the highlighted folder moves the mark to it.
    QTest::keyClick(&dirs, Qt::Key_Return);
    QListWidgetItem* now = ItemWithPath(dirs, photos + "/2021");
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(now->font().bold());
    EXPECT_FALSE(ItemWithPath(dirs, photos)->font().bold());
}

TEST_F(FolderControls, TheFullPathOfTheChosenFolderIsTheTooltip) {
    const std::string named = photos + "/Отпуск 2024";
    test::MakeFolder(named);
    qt::DriveComboBox drives;
    drives.SetFolderList(&dirs);
    dirs.SetDirectoryBytes(named);
    const QString full = QFile::decodeName(named.c_str());
    EXPECT_EQ(dirs.toolTip(), full);
    EXPECT_EQ(drives.toolTip(), full);
    // A highlight does not change it; choosing does.
    dirs.setCurrentRow(0);
    EXPECT_EQ(dirs.toolTip(), full);
    dirs.OpenItem(dirs.item(0));
    EXPECT_EQ(dirs.toolTip(), "/");
    EXPECT_EQ(drives.toolTip(), "/");
}

TEST_F(FolderControls, FileListIsReadAgainOnDemand) {
    dirs.SetDirectoryBytes(photos + "/2021");
    WriteFile(photos + "/2021/c.gif");
    EXPECT_EQ(files.Names().size(), 2u);
    files.Update();
    EXPECT_EQ(files.Names(), (std::vector<std::string>{"A.jpg", "b.png", "c.gif"}));
}

TEST_F(FolderControls, FolderThatIsGoneLeavesTheListWhereItWas) {
    dirs.SetDirectoryBytes(photos);
    QSignalSpy changed(&dirs, &qt::FolderList::Changed);
    dirs.SetDirectoryBytes(photos + "/missing");
    dirs.SetDirectoryBytes(photos + "/2021/A.jpg");
    EXPECT_EQ(dirs.DirectoryBytes(), photos);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(FolderControls, NamesThatAreNotUtf8AreKeptAsBytes) {
    const std::string odd = photos + "/\xff\xfe";
    test::MakeFolder(odd);
    WriteFile(odd + "/\xe9t\xe9.jpg");
    dirs.SetDirectoryBytes(photos);
    QListWidgetItem* item = ItemWithPath(dirs, odd);
    ASSERT_NE(item, nullptr);
    dirs.OpenItem(item);
    EXPECT_EQ(dirs.DirectoryBytes(), odd);
    EXPECT_EQ(files.Names(), std::vector<std::string>{"\xe9t\xe9.jpg"});
}

struct PathCase {
    std::string given;
    std::string normal;
};

void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.given;
}

class NormalPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(NormalPath, HasOneFormPerFolder) {
    EXPECT_EQ(qt::FolderList::NormalPath(GetParam().given), GetParam().normal);
}

INSTANTIATE_TEST_SUITE_P(Paths, NormalPath,
                         ::testing::Values(PathCase{"/", "/"}, PathCase{"//", "/"},
                                           PathCase{"/..", "/"}, PathCase{"/home/", "/home"},
                                           PathCase{"/home//user/./x/..", "/home/user"},
                                           PathCase{"/a/b/../../..", "/"},
                                           PathCase{"/a/.hidden", "/a/.hidden"}));

struct VolumeCase {
    QString root;
    QByteArray type;
    bool offered;
};

void PrintTo(const VolumeCase& c, std::ostream* os) {
    *os << c.root.toStdString() << ' ' << c.type.toStdString();
}

class UserVolume : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(UserVolume, OffersOnlyWhatAUserWouldPick) {
    EXPECT_EQ(qt::DriveComboBox::IsUserVolume(GetParam().root, GetParam().type), GetParam().offered)
        << GetParam().root.toStdString() << " " << GetParam().type.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Mounts, UserVolume,
    ::testing::Values(
        VolumeCase{"/", "ext4", true}, VolumeCase{"/home", "ext4", true},
        VolumeCase{"/media/user/CAMERA", "vfat", true}, VolumeCase{"/mnt/photos", "nfs4", true},
        VolumeCase{"/run/media/user/USB", "exfat", true}, VolumeCase{"/tmp", "tmpfs", true},
        VolumeCase{"/proc", "proc", false}, VolumeCase{"/sys/fs/cgroup", "cgroup2", false},
        VolumeCase{"/dev/shm", "tmpfs", false}, VolumeCase{"/run/user/1000", "tmpfs", false},
        VolumeCase{"/run/lock", "tmpfs", false}, VolumeCase{"/dev/pts", "devpts", false},
        VolumeCase{"/snap/core/1", "squashfs", false}, VolumeCase{"/boot/efi", "vfat", false},
        VolumeCase{"/etc/hosts", "ext4", false}, VolumeCase{"/data", "overlay", false},
        VolumeCase{"/run/user/1000/gvfs", "fuse.gvfsd-fuse", false}));

TEST(DriveComboBox, OffersTheRootFirstAndMovesItsFolderListThere) {
    TempFolder folder;
    qt::DriveComboBox drives;
    qt::FolderList dirs;
    drives.SetFolderList(&dirs);
    ASSERT_GE(drives.count(), 1);
    EXPECT_EQ(drives.itemText(0), "/");
    dirs.SetDirectoryBytes(folder.Path());
    drives.SetDrive("/");
    EXPECT_EQ(dirs.Directory(), "/");
    EXPECT_EQ(drives.Drive(), "/");
}

// Folders made, renamed and removed by another program while the list shows them: the
// list follows within a moment, and the chosen folder and the highlight stay.
TEST_F(FolderControls, SubfoldersFollowTheDiskWithTheChoiceAndTheHighlightKept) {
    dirs.show();
    dirs.SetDirectoryBytes(photos);
    dirs.setCurrentItem(ItemWithPath(dirs, photos + "/2020"));
    struct Step {
        const char* what;
        std::function<void()> act;
        QStringList subfolders; // after the path "/", ..., "photos"
    };
    const Step steps[] = {
        {"made", [&] { test::MakeFolder(photos + "/2022"); }, {"2020", "2021", "2022"}},
        {"renamed",
         [&] { std::filesystem::rename(photos + "/2021", photos + "/Лето 2021"); },
         {"2020", "2022", "Лето 2021"}},
        {"removed", [&] { std::filesystem::remove(photos + "/2022"); }, {"2020", "Лето 2021"}},
    };
    const int pathItems = dirs.count() - 2; // "/" down to "photos"
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        ASSERT_TRUE(test::WaitFor([&] { return Texts(dirs).mid(pathItems) == step.subfolders; }))
            << Texts(dirs).join(", ").toStdString();
        EXPECT_EQ(dirs.DirectoryBytes(), photos);
        ASSERT_NE(dirs.currentItem(), nullptr);
        EXPECT_EQ(dirs.currentItem()->text(), "2020");
    }
}

// Renamed by another program, the chosen folder itself or a folder above it: the list
// follows it to its new name, the file list with it.
TEST_F(FolderControls, AChosenFolderFollowsItsRename) {
    struct Case {
        const char* what;
        std::string from, to, chosenAfter;
    };
    const Case cases[] = {
        {"the folder itself", photos + "/2021", photos + "/Лето 2021", photos + "/Лето 2021"},
        {"a folder above it", photos, folder / "Фото", folder / "Фото/2021"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qt::FolderList list;
        qt::FileList listed;
        list.SetFileList(&listed);
        list.show();
        list.SetDirectoryBytes(photos + "/2021");
        QSignalSpy changed(&list, &qt::FolderList::Changed);
        std::filesystem::rename(c.from, c.to);
        ASSERT_TRUE(test::WaitFor([&] { return list.DirectoryBytes() == c.chosenAfter; }))
            << list.DirectoryBytes();
        EXPECT_TRUE(list.Exists());
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(listed.DirectoryBytes(), c.chosenAfter);
        EXPECT_EQ(listed.Names(), (std::vector<std::string>{"A.jpg", "b.png"}));
        ASSERT_NE(list.currentItem(), nullptr);
        EXPECT_EQ(list.currentItem()->data(qt::FolderList::ChosenRole), true);
        std::filesystem::rename(c.to, c.from);
    }
}

// The keyboard's place shows while the list has the focus, on the highlighted item
// (the chosen folder or another), and goes with the focus.
TEST_F(FolderControls, TheKeyboardFocusIsVisibleOnTheHighlightedItem) {
    // The focus goes to a line edit beside the list: the window stays active, so the
    // highlight keeps its colours and only the focus differs.
    QWidget window;
    qt::FolderList list(&window);
    QLineEdit other(&window);
    window.resize(200, 240);
    list.setGeometry(0, 0, 200, 200);
    other.setGeometry(0, 210, 200, 24);
    list.SetDirectoryBytes(photos);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const std::string& highlighted : {photos, photos + "/2021"}) {
        SCOPED_TRACE(highlighted);
        list.setCurrentItem(ItemWithPath(list, highlighted));
        const QRect rect = list.visualItemRect(list.currentItem());
        list.setFocus();
        ASSERT_TRUE(test::WaitFor([&] { return list.hasFocus(); }));
        const QImage withFocus = list.viewport()->grab(rect).toImage();
        other.setFocus();
        ASSERT_TRUE(test::WaitFor([&] { return other.hasFocus(); }));
        const QImage withoutFocus = list.viewport()->grab(rect).toImage();
        EXPECT_NE(withFocus, withoutFocus);
    }
}

// Gone, with the folder above it, as a file manager's "delete" does: the list keeps
// the folder's path and shows it as missing, rather than moving to a folder the user
// never chose.
TEST_F(FolderControls, AChosenFolderThatGoesIsShownAsMissing) {
    test::MakeFolder(photos + "/2021/summer");
    test::MakeFolder(photos + "/2021/summer/day1");
    const std::string day = photos + "/2021/summer/day1";
    dirs.show();
    dirs.SetDirectoryBytes(day);
    QSignalSpy changed(&dirs, &qt::FolderList::Changed);
    std::filesystem::remove_all(photos + "/2021");
    ASSERT_TRUE(test::WaitFor([&] { return !dirs.Exists(); }));
    ASSERT_TRUE(test::WaitFor([&] { return changed.count() == 1; }));
    EXPECT_EQ(dirs.DirectoryBytes(), day);
    EXPECT_TRUE(files.Names().empty());
    ASSERT_NE(dirs.currentItem(), nullptr);
    EXPECT_EQ(dirs.currentItem()->text(), "day1 (gone)");
    EXPECT_EQ(dirs.toolTip(), "Gone: " + QString::fromStdString(day));
    EXPECT_EQ(dirs.currentItem()->data(qt::FolderList::MissingRole), true);
    // Made again at the same place, it is the chosen folder again.
    std::filesystem::create_directories(day);
    ASSERT_TRUE(test::WaitFor([&] { return dirs.Exists() && changed.count() == 2; }));
    EXPECT_EQ(dirs.DirectoryBytes(), day);
    EXPECT_EQ(dirs.currentItem()->text(), "day1");
}

// A list whose window has gone (the folder window after "Дальше") keeps what it chose:
// the collection window reads the destination from it.
TEST_F(FolderControls, AHiddenListKeepsItsFolderUntilItIsShown) {
    dirs.show();
    dirs.SetDirectoryBytes(photos + "/2021");
    dirs.hide();
    std::filesystem::remove_all(photos + "/2021");
    QTest::qWait(3 * qt::FolderList::kSettleMs);
    EXPECT_EQ(dirs.DirectoryBytes(), photos + "/2021");
    dirs.show();
    EXPECT_TRUE(test::WaitFor([&] { return !dirs.Exists(); }));
    EXPECT_EQ(dirs.DirectoryBytes(), photos + "/2021");
}

// A home folder of the test's own, with the Pictures folder named in its XDG
// user-dirs file.
class DriveEntries : public ::testing::Test {
protected:
    void SetUp() override {
        home = folder / "home";
        test::MakeFolder(home);
        test::MakeFolder(folder / "config");
        pictures = home + "/Изображения";
        test::WriteFile(folder / "config/user-dirs.dirs",
                        "XDG_PICTURES_DIR=\"$HOME/Изображения\"\n");
    }

    TempFolder folder;
    std::string home;
    std::string pictures;
    test::ScopedEnv homeEnv{"HOME", std::nullopt};
    test::ScopedEnv configEnv{"XDG_CONFIG_HOME", std::nullopt};
};

TEST_F(DriveEntries, OfferTheHomeAndPicturesFoldersAfterTheRoot) {
    test::MakeFolder(pictures);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    qt::DriveComboBox drives;
    qt::FolderList dirs;
    drives.SetFolderList(&dirs);
    ASSERT_GE(drives.count(), 3);
    EXPECT_EQ(drives.itemText(0), "/");
    EXPECT_EQ(drives.itemText(1), QFile::decodeName(home.c_str()));
    EXPECT_EQ(drives.itemText(2), QFile::decodeName(pictures.c_str()));
    // The folder list still starts at the root.
    EXPECT_EQ(dirs.DirectoryBytes(), "/");
    EXPECT_EQ(drives.Drive(), "/");

    // Picking the Pictures entry, as a user does, moves the folder list there.
    drives.setCurrentIndex(0);
    QTest::keyClick(&drives, Qt::Key_Down);
    EXPECT_EQ(dirs.DirectoryBytes(), home);
    QTest::keyClick(&drives, Qt::Key_Down);
    EXPECT_EQ(dirs.DirectoryBytes(), pictures);
    EXPECT_EQ(drives.toolTip(), QFile::decodeName(pictures.c_str()));
}

TEST_F(DriveEntries, LeaveOutAPicturesFolderThatDoesNotExist) {
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    const QStringList entries = qt::DriveComboBox::Entries();
    EXPECT_EQ(entries.mid(0, 2), (QStringList{"/", QFile::decodeName(home.c_str())}));
    EXPECT_FALSE(entries.contains(QFile::decodeName(pictures.c_str())));
    EXPECT_EQ(entries.count(QFile::decodeName(home.c_str())), 1);
}

TEST_F(DriveEntries, APicturesFolderMadeLaterIsOfferedWhenTheListOpens) {
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    qt::DriveComboBox drives;
    qt::FolderList dirs;
    drives.SetFolderList(&dirs);
    const QString entry = QFile::decodeName(pictures.c_str());
    EXPECT_EQ(drives.findText(entry), -1);
    test::MakeFolder(pictures);
    drives.show();
    drives.showPopup();
    EXPECT_EQ(drives.findText(entry), 2);
    drives.hidePopup();
    EXPECT_EQ(drives.Drive(), "/"); // the folder list's volume stays shown
}

// A volume mounted while the program runs is offered within a moment, and goes when it
// is unmounted. The mount is made in a mount namespace of this test's process alone.
TEST(DriveComboBox, AVolumeMountedOrUnmountedMeanwhileIsOfferedOrDropped) {
    TempFolder folder;
    const std::string stick = folder / "stick";
    test::MakeFolder(stick);
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        GTEST_SKIP() << "no mount namespace of its own: " << std::strerror(errno);
    }
    qt::DriveComboBox drives;
    const QString volume = QFile::decodeName(stick.c_str());
    ASSERT_EQ(drives.findText(volume), -1);
    ASSERT_EQ(::mount("vernisel-test", stick.c_str(), "tmpfs", 0, "size=64k"), 0)
        << std::strerror(errno);
    EXPECT_TRUE(test::WaitFor([&] { return drives.findText(volume) >= 0; }));
    ::umount2(stick.c_str(), MNT_DETACH);
    EXPECT_TRUE(test::WaitFor([&] { return drives.findText(volume) == -1; }));
}

TEST(DriveComboBox, ChoosingADriveByKeyboardMovesTheFolderList) {
    TempFolder folder;
    qt::DriveComboBox drives;
    drives.addItem(QFile::decodeName(folder.Path().c_str())); // a second volume to pick
    qt::FolderList dirs;
    drives.SetFolderList(&dirs);
    drives.setCurrentIndex(0);
    QTest::keyClick(&drives, Qt::Key_End);
    EXPECT_EQ(dirs.DirectoryBytes(), folder.Path());
}

TEST(DriveComboBox, FollowsTheVolumeOfItsFolderList) {
    TempFolder folder;
    test::MakeFolder(folder / "inner");
    qt::DriveComboBox drives;
    const QString volume = QFile::decodeName(folder.Path().c_str());
    drives.addItem(volume);
    qt::FolderList dirs;
    drives.SetFolderList(&dirs);
    dirs.SetDirectoryBytes(folder / "inner");
    EXPECT_EQ(drives.Drive(), volume);
    dirs.SetDirectory("/");
    EXPECT_EQ(drives.Drive(), "/");
}

} // namespace
} // namespace vernisel
