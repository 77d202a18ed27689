#include "builder/FileSystem.h"

#include "support/TestSupport.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace vernisel {
namespace {

using test::ReadFile;
using test::WriteFile;

class FileSystemTest : public test::TempDirTest {};

// The room check reads the free space of the collection's disk, and a folder that is
// not there says so in the builder's own terms, whatever the system's number for it.
TEST_F(FileSystemTest, FreeBytesOfAFolderAndOfOneThatIsNotThere) {
    std::uint64_t free = 0;
    ASSERT_TRUE(fs::FreeBytes(Dir(), free));
    EXPECT_GT(free, 0u);
    std::uint64_t untouched = 12345;
    const fs::Status missing = fs::FreeBytes(At("missing"), untouched);
    EXPECT_EQ(missing.kind(), fs::ErrorKind::NotFound) << missing.Message();
    EXPECT_FALSE(missing.Message().empty());
    EXPECT_EQ(untouched, 12345u);
}

// A file made unseen takes a name that is free, and never one that is taken: then it
// says Exists, the file there keeps its bytes, and the discarded one leaves nothing once
// the maker is done (on Windows its files are made in a hidden folder, kept meanwhile).
TEST_F(FileSystemTest, PublishTakesAFreeNameAndNeverATakenOne) {
    WriteFile(At("taken.jpg"), "earlier");
    const fs::Folder folder = fs::OpenFolder(Dir());
    ASSERT_TRUE(folder);
    {
        fs::FileMaker maker(folder);
        for (const std::string name : {"taken.jpg", "free.jpg"}) {
            fs::Unpublished file;
            ASSERT_TRUE(maker.Create(file));
            ASSERT_TRUE(fs::WriteAll(file.file, "new"));
            ASSERT_TRUE(fs::SyncData(file.file));
            const fs::Status published = maker.Publish(file, name);
            if (name == "taken.jpg") {
                EXPECT_EQ(published.kind(), fs::ErrorKind::Exists) << published.Message();
                maker.Discard(file);
            } else {
                EXPECT_TRUE(published) << published.Message();
            }
        }
    }
    EXPECT_EQ(ReadFile(At("taken.jpg")), "earlier");
    EXPECT_EQ(ReadFile(At("free.jpg")), "new");
    EXPECT_EQ(test::Entries(Dir()), (std::set<std::string>{"free.jpg", "taken.jpg"}));
}

// The import asks whether a source is held open for writing before its copy and again
// after it, the second time through what the first learned of the file system: a
// writer that opened the file in between is seen, and one that closed it is gone.
TEST_F(FileSystemTest, AWriterIsSeenWhenAskedAgainAndGoneOnceItCloses) {
    WriteFile(At("source.jpg"), "photograph");
    const fs::Folder folder = fs::OpenFolder(Dir());
    ASSERT_TRUE(folder);
    const fs::Source source = fs::OpenSource(folder, "source.jpg");
    ASSERT_TRUE(source.file) << source.error.Message();
    const fs::Writers first = fs::OpenForWriting(source.file);
    if (first == fs::Writers::Unknown)
        GTEST_SKIP() << "the test folder's file system does not tell of writers";
    EXPECT_EQ(first, fs::Writers::None);
    std::FILE* writer = std::fopen(At("source.jpg").c_str(), "r+b");
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(fs::OpenForWritingAgain(source.file), fs::Writers::Some);
    std::fclose(writer);
    EXPECT_EQ(fs::OpenForWritingAgain(source.file), fs::Writers::None);
}

} // namespace
} // namespace vernisel
