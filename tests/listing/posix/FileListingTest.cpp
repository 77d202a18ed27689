// The listing on POSIX systems: one order whatever the environment's locale, and a
// folder with an entry of every kind readdir can give.
#include "listing/FileListing.h"

#include "support/TestSupport.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vernisel {
namespace {

using test::TempFolder;
using test::WriteFile;
using Names = std::vector<std::string>;

struct EnvCase {
    std::optional<std::string> all, collate, lang;
};

void PrintTo(const EnvCase& c, std::ostream* os) {
    for (const auto& value : {c.all, c.collate, c.lang}) {
        *os << (value ? "'" + *value + "' " : std::string("unset "));
    }
}

// The environment's locale, taken by the process as a program at its start takes it.
class ListingUnderLocale : public ::testing::TestWithParam<EnvCase> {
protected:
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_P(ListingUnderLocale, KeepsTheOneOrder) {
    TempFolder folder;
    const Names expected = {"apple.jpg", "DSC 10.jpg", "DSC 2.jpg", "Zoo.jpg",
                            "ёлка.jpg",  "Пляж.png",   "Яма.jpg"};
    for (const std::string& name : expected) {
        WriteFile(folder / name);
    }
    const EnvCase& c = GetParam();
    test::ScopedEnv all("LC_ALL", c.all);
    test::ScopedEnv collate("LC_COLLATE", c.collate);
    test::ScopedEnv lang("LANG", c.lang);
    std::setlocale(LC_ALL, "");
    EXPECT_EQ(ListSourceFiles(folder.Path()), expected);
    Names names(expected.rbegin(), expected.rend());
    SortNames(names);
    EXPECT_EQ(names, expected);
}

INSTANTIATE_TEST_SUITE_P(Environments, ListingUnderLocale,
                         ::testing::Values(EnvCase{std::nullopt, std::nullopt, "ru_RU.UTF-8"},
                                           EnvCase{std::nullopt, "ru_RU.UTF-8", "C.UTF-8"},
                                           EnvCase{"ru_RU.UTF-8", std::nullopt, std::nullopt},
                                           EnvCase{std::nullopt, std::nullopt, "C.UTF-8"},
                                           EnvCase{std::nullopt, std::nullopt, "de_DE.UTF-8"},
                                           EnvCase{std::nullopt, std::nullopt, std::nullopt}));

// A folder with one entry of every kind the listing must judge.
class SourceListing : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"b.png", "A.jpg", "notes.txt", "README", ".hidden.jpg"}) {
            WriteFile(folder / name);
        }
        WriteFile(folder / "\xff\xfe.jpg");
        test::MakeFolder(folder / "sub");
        test::MakeFolder(folder / "sub.jpg");
        test::MakeFolder(folder / ".hiddenfolder");
        ASSERT_EQ(mkfifo((folder / "pipe.jpg").c_str(), 0644), 0);
        ASSERT_EQ(symlink("A.jpg", (folder / "link.jpg").c_str()), 0);
        ASSERT_EQ(symlink("missing.jpg", (folder / "broken.jpg").c_str()), 0);
        ASSERT_EQ(symlink("loop2.jpg", (folder / "loop1.jpg").c_str()), 0);
        ASSERT_EQ(symlink("loop1.jpg", (folder / "loop2.jpg").c_str()), 0);
        ASSERT_EQ(symlink("sub", (folder / "dirlink").c_str()), 0);
        MakeSocket(folder / "socket.jpg");
        // The run under the shim that hides entry types (see CMakeLists.txt) tests
        // nothing new unless the listing really gets no types.
        if (std::getenv("VERNISEL_EXPECT_UNKNOWN_TYPES") != nullptr) {
            ASSERT_EQ(EntriesWithAType(folder.Path()), 0);
        }
    }

    // How many entries of the folder ("." and ".." too) readdir gives with a type.
    static int EntriesWithAType(const std::string& path) {
        std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(path.c_str()), closedir);
        int typed = 0;
        while (const dirent* entry = dir ? readdir(dir.get()) : nullptr) {
            typed += entry->d_type != DT_UNKNOWN;
        }
        return dir ? typed : -1;
    }

    void MakeSocket(const std::string& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(path.size(), sizeof(address.sun_path)) << "temporary folder path too long";
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(socket_, 0);
        ASSERT_EQ(bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    }

    void TearDown() override {
        if (socket_ >= 0) {
            close(socket_);
        }
    }

    TempFolder folder;
    int socket_ = -1;
};

TEST_F(SourceListing, ListsPlainFilesAndLinksToThemOnly) {
    // The FIFO is never opened: opening it would hang this test.
    const Names names = ListSourceFiles(folder.Path()).Strings();
    Names valid;
    std::copy_if(names.begin(), names.end(), std::back_inserter(valid),
                 [](const std::string& n) { return n != "\xff\xfe.jpg"; });
    EXPECT_EQ(valid, (Names{"A.jpg", "b.png", "link.jpg", "notes.txt", "README"}));
    EXPECT_EQ(std::count(names.begin(), names.end(), "\xff\xfe.jpg"), 1);
    EXPECT_EQ(names.size(), 6u);
}

TEST_F(SourceListing, SubfoldersLeaveOutFilesAndHiddenOnes) {
    EXPECT_EQ(ListSubfolders(folder.Path()), (Names{"dirlink", "sub", "sub.jpg"}));
}

} // namespace
} // namespace vernisel
