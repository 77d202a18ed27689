// The drive selector, folder list and file list through the interface alone
// (platform/FileControls.h), on the back end of the build, over a temporary folder.
// The same cases run on Qt and, in the Windows build, on Win32.
#include "platform/Application.h"
#include "platform/FileControls.h"
#include "support/TestApplication.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vernisel {
namespace {

// How this system writes a path: the lists give folders so.
#if defined(_WIN32)
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// A form with the three controls tied together, over a small tree:
// <tmp>/photos/{2020,2021,Отпуск 2024} with files in 2021 and in Отпуск 2024.
class FileControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        photos = folder / "photos";
        test::MakeFolder(photos);
        test::MakeFolder(photos + kSeparator + "2020");
        test::MakeFolder(photos + kSeparator + "2021");
        test::MakeFolder(photos + kSeparator + "Отпуск 2024");
        test::WriteFile(photos + kSeparator + "2021" + kSeparator + "b.png");
        test::WriteFile(photos + kSeparator + "2021" + kSeparator + "A.jpg");
        test::WriteFile(photos + kSeparator + "Отпуск 2024" + kSeparator + "море.jpg");
        form = app.CreateForm<Form>();
        form->SetClientSize(400, 300);
        drives = form->Add<DriveComboBox>(Bounds{10, 10, 180, 22});
        dirs = form->Add<FolderList>(Bounds{10, 40, 180, 200});
        files = form->Add<FileList>(Bounds{200, 40, 180, 200});
        drives->SetFolderList(dirs);
        dirs->SetFileList(files);
        dirs->OnChange = [this] { ++changes; };
        form->Show();
    }

    std::string In(const std::string& entry) const { return photos + kSeparator + entry; }

    // The folder goes after the application, whose folder list watches it: Windows
    // removes no folder that is watched.
    test::TempFolder folder;
    test::TestApplication app;
    std::string photos;
    Form* form = nullptr;
    DriveComboBox* drives = nullptr;
    FolderList* dirs = nullptr;
    FileList* files = nullptr;
    int changes = 0;
};

TEST_F(FileControlsTest, AChosenFolderIsTheFileListsFolder) {
    const struct {
        const char* what;
        std::string folder;
        std::vector<std::string> names;
    } cases[] = {
        {"plain names", In("2021"), {"A.jpg", "b.png"}},
        {"names beyond ASCII", In("Отпуск 2024"), {"море.jpg"}},
        {"no files", In("2020"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = changes;
        dirs->SetDirectory(c.folder);
        EXPECT_EQ(dirs->Directory(), c.folder);
        EXPECT_EQ(dirs->HighlightedDirectory(), c.folder);
        EXPECT_TRUE(dirs->DirectoryExists());
        EXPECT_EQ(changes, before + 1);
        EXPECT_EQ(files->Directory(), c.folder);
        EXPECT_EQ(files->Names(), c.names);
    }
}

TEST_F(FileControlsTest, AFolderHasNoFinalSeparator) {
    for (const std::string& given :
         {photos, photos + kSeparator, photos + kSeparator + kSeparator}) {
        dirs->SetDirectory(given);
        EXPECT_EQ(dirs->Directory(), photos) << given;
        EXPECT_EQ(files->Directory(), photos) << given;
    }
}

TEST_F(FileControlsTest, TheFileListIsReadAgainOnDemand) {
    dirs->SetDirectory(In("2021"));
    test::WriteFile(In("2021") + kSeparator + "c.gif");
    EXPECT_EQ(files->Names().size(), 2u);
    files->Update();
    EXPECT_EQ(files->Names(), (std::vector<std::string>{"A.jpg", "b.png", "c.gif"}));
}

// A folder that is not there, or a file, is not chosen: the list stays where it was.
TEST_F(FileControlsTest, AFolderThatIsNotThereLeavesTheListWhereItWas) {
    dirs->SetDirectory(photos);
    const int before = changes;
    dirs->SetDirectory(In("missing"));
    dirs->SetDirectory(In("2021") + kSeparator + "A.jpg");
    EXPECT_EQ(dirs->Directory(), photos);
    EXPECT_TRUE(dirs->DirectoryExists());
    EXPECT_EQ(files->Directory(), photos);
    EXPECT_EQ(changes, before);
}

// Both lists of a fresh start stand at the root; the drive selector moves its folder
// list to the root it is given.
TEST_F(FileControlsTest, TheDriveSelectorMovesItsFolderListToARoot) {
    const std::string root = FileSystemRoot();
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(root.back(), kSeparator);
    dirs->SetDirectory(In("2021"));
    drives->SetDrive(root);
    EXPECT_EQ(drives->Drive(), root);
    EXPECT_EQ(dirs->Directory(), root);
    EXPECT_EQ(files->Directory(), root);
    EXPECT_TRUE(dirs->DirectoryExists());
}

} // namespace
} // namespace vernisel
