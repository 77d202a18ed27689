#include "builder/ImageImport.h"

#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>

namespace vernisel {
namespace {

using test::Entries;
using test::Exists;
using test::ReadFile;
using test::WriteFile;

class ImageImportTest : public test::TempDirTest {
protected:
    void SetUp() override {
        std::filesystem::create_directory(Src());
        std::filesystem::create_directory(Dst());
    }
    std::string Src() const { return At("src"); }
    std::string Dst() const { return At("dst"); }
    std::string Image(int k) const { return Dst() + "/wwws/images/" + std::to_string(k) + ".jpg"; }
    std::set<std::string> Images() const { return Entries(Dst() + "/wwws/images"); }
    void Put(const std::string& name, std::string_view bytes) const {
        WriteFile(Src() + "/" + name, bytes);
    }
};

TEST_F(ImageImportTest, CopiesInListOrderAsNumberedImages) {
    Put("b.png", "png bytes");
    Put("A.jpg", std::string("jpeg\0\xff\xd8", 7));
    Put("notes.txt", "text\r\n");
    ImportImages(Src(), Dst(), {"A.jpg", "b.png", "notes.txt"});
    EXPECT_EQ(ReadFile(Image(1)), std::string("jpeg\0\xff\xd8", 7));
    EXPECT_EQ(ReadFile(Image(2)), "png bytes");
    EXPECT_EQ(ReadFile(Image(3)), "text\r\n");
    EXPECT_EQ(Images(), (std::set<std::string>{"1.jpg", "2.jpg", "3.jpg"}));
    EXPECT_EQ(Entries(Dst()), std::set<std::string>{"wwws"});
    EXPECT_EQ(Entries(Dst() + "/wwws"), std::set<std::string>{"images"});
}

TEST_F(ImageImportTest, EmptyListCreatesBothFolders) {
    ImportImages(Src(), Dst(), {});
    EXPECT_TRUE(std::filesystem::is_directory(Dst() + "/wwws/images"));
    EXPECT_TRUE(Images().empty());
}

TEST_F(ImageImportTest, ExistingFoldersAreReused) {
    std::filesystem::create_directories(Dst() + "/wwws/images");
    WriteFile(Dst() + "/wwws/1.html", "page");
    Put("a", "a");
    ImportImages(Src(), Dst(), {"a"});
    EXPECT_EQ(ReadFile(Image(1)), "a");
    EXPECT_EQ(ReadFile(Dst() + "/wwws/1.html"), "page");
}

// Anything that cannot be copied leaves its number without an image; the numbers
// of the others stay those of their places in the list.
TEST_F(ImageImportTest, UncopyableEntriesLeaveTheirNumberEmpty) {
    Put("1", "one");
    std::filesystem::create_directory(Src() + "/folder");
    Put("5", "five");
    std::filesystem::create_symlink("nowhere", Src() + "/dangling");
    Put("7", "seven");
    ImportImages(Src(), Dst(), {"1", "gone", "folder", "dangling", "5", "", "7"});
    EXPECT_EQ(Images(), (std::set<std::string>{"1.jpg", "5.jpg", "7.jpg"}));
    EXPECT_EQ(ReadFile(Image(5)), "five");
    EXPECT_EQ(ReadFile(Image(7)), "seven");
}

// A FIFO put where a listed file was must be passed over, never read: reading one
// would wait for a writer forever.
TEST_F(ImageImportTest, FifoIsSkippedWithoutHanging) {
    Put("a.jpg", "a");
    ASSERT_EQ(::mkfifo((Src() + "/pipe.jpg").c_str(), 0666), 0);
    Put("c.jpg", "c");
    ImportImages(Src(), Dst(), {"a.jpg", "pipe.jpg", "c.jpg"});
    EXPECT_EQ(Images(), (std::set<std::string>{"1.jpg", "3.jpg"}));
    EXPECT_EQ(ReadFile(Image(3)), "c");
}

TEST_F(ImageImportTest, SymlinkToAFileIsCopiedAsItsContents) {
    WriteFile(At("elsewhere.jpg"), "target bytes");
    std::filesystem::create_symlink(At("elsewhere.jpg"), Src() + "/link.jpg");
    ImportImages(Src(), Dst(), {"link.jpg"});
    EXPECT_FALSE(std::filesystem::is_symlink(Image(1)));
    EXPECT_EQ(ReadFile(Image(1)), "target bytes");
}

TEST_F(ImageImportTest, NameThatIsNotUtf8IsCopied) {
    const std::string name = "\xff\xfe photo \xe9.jpg";
    Put(name, "latin1 name");
    ImportImages(Src(), Dst(), {name});
    EXPECT_EQ(ReadFile(Image(1)), "latin1 name");
}

TEST_F(ImageImportTest, SameSourceAndDestination) {
    Put("a.jpg", "a");
    Put("b.jpg", "b");
    ImportImages(Src(), Src(), {"a.jpg", "b.jpg"});
    EXPECT_EQ(ReadFile(Src() + "/wwws/images/1.jpg"), "a");
    EXPECT_EQ(ReadFile(Src() + "/wwws/images/2.jpg"), "b");
    EXPECT_EQ(ReadFile(Src() + "/a.jpg"), "a");
    EXPECT_EQ(Entries(Src()), (std::set<std::string>{"a.jpg", "b.jpg", "wwws"}));
}

TEST_F(ImageImportTest, SecondImportOnlyAddsBeyondTheOldCount) {
    Put("a", "first a");
    Put("b", "first b");
    ImportImages(Src(), Dst(), {"a", "b"});
    Put("a", "second a");
    Put("b", "second b");
    Put("c", "second c");
    ImportImages(Src(), Dst(), {"a", "b", "c"});
    EXPECT_EQ(ReadFile(Image(1)), "first a");
    EXPECT_EQ(ReadFile(Image(2)), "first b");
    EXPECT_EQ(ReadFile(Image(3)), "second c");
}

TEST_F(ImageImportTest, ExistingImageIsNeverWrittenThrough) {
    // Not even when it is a link to a file outside the collection.
    WriteFile(At("outside"), "outside");
    std::filesystem::create_directories(Dst() + "/wwws/images");
    std::filesystem::create_symlink(At("outside"), Image(1));
    Put("a", "new");
    ImportImages(Src(), Dst(), {"a"});
    EXPECT_EQ(ReadFile(At("outside")), "outside");
    EXPECT_TRUE(std::filesystem::is_symlink(Image(1)));
}

TEST_F(ImageImportTest, LargeAndEmptyFilesAreCopiedByteForByte) {
    std::mt19937 random(7);
    std::string big(3 * 1024 * 1024 + 17, '\0');
    for (char& c : big)
        c = static_cast<char>(random());
    Put("big", big);
    Put("empty", "");
    ImportImages(Src(), Dst(), {"big", "empty"});
    EXPECT_EQ(ReadFile(Image(1)), big);
    EXPECT_TRUE(Exists(Image(2)));
    EXPECT_EQ(ReadFile(Image(2)), "");
}

// A copy that fails part-way (here: the file size limit, as a full disk would)
// removes its partial image so that a later import can fill the number.
TEST_F(ImageImportTest, FailedCopyRemovesItsPartialImage) {
    Put("small1", "s1");
    Put("big", std::string(256 * 1024, 'b'));
    Put("small3", "s3");
    {
        test::FileSizeLimit limit(64 * 1024);
        ImportImages(Src(), Dst(), {"small1", "big", "small3"});
    }
    EXPECT_EQ(Images(), (std::set<std::string>{"1.jpg", "3.jpg"}));
    EXPECT_EQ(ReadFile(Image(3)), "s3");

    ImportImages(Src(), Dst(), {"small1", "big", "small3"});
    EXPECT_EQ(ReadFile(Image(2)), std::string(256 * 1024, 'b'));
}

TEST_F(ImageImportTest, UnusableDestinationRaisesNothing) {
    Put("a", "a");
    WriteFile(At("plain"), "x");
    for (const std::string& dest : {At("missing/deeper"), At("plain"), At(std::string(300, 'd'))})
        EXPECT_NO_THROW(ImportImages(Src(), dest, {"a"})) << dest;
    EXPECT_EQ(Entries(Dir()), (std::set<std::string>{"dst", "plain", "src"}));
    EXPECT_EQ(ReadFile(At("plain")), "x");
}

} // namespace
} // namespace vernisel
