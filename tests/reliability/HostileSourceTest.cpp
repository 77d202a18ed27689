// Hostile source folders, taken the way the folder window takes them: the source list
// (ListSourceFiles), then the import. Special files are never listed or read, names of
// any bytes are copied, and a file that cannot be read only leaves its number empty.
#include "Faults.h"
#include "builder/ImageImport.h"
#include "builder/Paths.h"
#include "listing/FileListing.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace vernisel::test {
namespace {

constexpr unsigned kWatchdogSeconds = 60;

// Binds a Unix socket at path; it stays in the folder after the descriptor closes.
SkipReason MakeSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return "socket path too long: " + path;
    path.copy(address.sun_path, path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound =
        fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    return bound ? "" : std::string("cannot bind a socket: ") + std::strerror(error);
}

class HostileSource : public FaultTest {};

TEST_F(HostileSource, SpecialFilesAndBadLinksTakeNoNumberAndNeverHang) {
    const Watchdog watchdog(kWatchdogSeconds);
    const std::string src = Folder("src");
    const std::string dest = Folder("dest");
    WriteFile(src + "/a.jpg", "photo a");
    WriteFile(At("outside.jpg"), "photo behind the link");
    WriteFile(src + "/z.jpg", "photo z");
    std::filesystem::create_symlink(At("outside.jpg"), src + "/m-link.jpg");
    std::filesystem::create_symlink("nowhere.jpg", src + "/broken.jpg");
    std::filesystem::create_symlink("loop2.jpg", src + "/loop1.jpg");
    std::filesystem::create_symlink("loop1.jpg", src + "/loop2.jpg");
    ASSERT_EQ(::mkfifo((src + "/fifo.jpg").c_str(), 0666), 0);
    VERNISEL_REQUIRE_FAULT(MakeSocket(src + "/socket.jpg"));
    // The numbers of /dev/null: a character device that would be harmless if read.
    if (::mknod((src + "/device.jpg").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
        GTEST_SKIP() << "fault not available: mknod needs CAP_MKNOD: " << std::strerror(errno);

    const std::vector<std::string> list = ListSourceFiles(src).Strings();
    EXPECT_EQ(list, (std::vector<std::string>{"a.jpg", "m-link.jpg", "z.jpg"}));
    ImportImages(src, dest, list);

    EXPECT_EQ(Entries(dest + "/wwws/images"), (std::set<std::string>{"1.jpg", "2.jpg", "3.jpg"}));
    EXPECT_EQ(ReadFile(ImagePath(dest, 1)), "photo a");
    EXPECT_EQ(ReadFile(ImagePath(dest, 2)), "photo behind the link");
    EXPECT_FALSE(std::filesystem::is_symlink(ImagePath(dest, 2)));
    EXPECT_EQ(ReadFile(ImagePath(dest, 3)), "photo z");
}

// A list read before the folder changed may name an entry that has since become a
// FIFO, socket, device or bad link: the import opens nothing that can block, copies
// nothing that is not a plain file, and goes on.
TEST_F(HostileSource, StaleListNamingSpecialFilesCopiesOnlyThePlainOnes) {
    const Watchdog watchdog(kWatchdogSeconds);
    const std::string src = Folder("src");
    const std::string dest = Folder("dest");
    ASSERT_EQ(::mkfifo((src + "/fifo.jpg").c_str(), 0666), 0);
    VERNISEL_REQUIRE_FAULT(MakeSocket(src + "/socket.jpg"));
    std::filesystem::create_symlink("nowhere.jpg", src + "/broken.jpg");
    std::filesystem::create_symlink("loop2.jpg", src + "/loop1.jpg");
    std::filesystem::create_symlink("loop1.jpg", src + "/loop2.jpg");
    std::filesystem::create_directory(src + "/folder.jpg");
    WriteFile(src + "/last.jpg", "the plain one");
    const bool device =
        ::mknod((src + "/device.jpg").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;

    ImportImages(src, dest,
                 {"fifo.jpg", "socket.jpg", "broken.jpg", "loop1.jpg", "folder.jpg",
                  device ? "device.jpg" : "gone.jpg", "last.jpg"});

    EXPECT_EQ(Entries(dest + "/wwws/images"), std::set<std::string>{"7.jpg"});
    EXPECT_EQ(ReadFile(ImagePath(dest, 7)), "the plain one");
}

// Each hostile name, beside one plain file: listed with its bytes unchanged and
// copied under its number.
struct NameCase {
    const char* label;
    std::string name;
    std::string content;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.label;
}

class HostileName : public FaultTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(HostileName, IsListedUnchangedAndCopiedUnderItsNumber) {
    const NameCase& c = GetParam();
    const std::string src = Folder("src");
    const std::string dest = Folder("dest");
    WriteFile(src + "/" + c.name, c.content);
    WriteFile(src + "/plain.jpg", "plain photo");

    const std::vector<std::string> list = ListSourceFiles(src).Strings();
    ASSERT_EQ(std::set<std::string>(list.begin(), list.end()),
              (std::set<std::string>{c.name, "plain.jpg"}));
    ImportImages(src, dest, list);

    EXPECT_EQ(Entries(dest + "/wwws/images"), (std::set<std::string>{"1.jpg", "2.jpg"}));
    for (std::size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(ReadFile(ImagePath(dest, static_cast<int>(i) + 1)),
                  list[i] == c.name ? c.content : "plain photo");
    // Nothing lost at the source either.
    EXPECT_EQ(ReadFile(src + "/" + c.name), c.content);
}

INSTANTIATE_TEST_SUITE_P(
    Names, HostileName,
    ::testing::Values(NameCase{"Newline", "new\nline.jpg", "photo with a newline"},
                      NameCase{"Quotes", "say \"cheese\" it's.jpg", "photo with quotes"},
                      NameCase{"AngleBrackets", "<b>bold<i>.jpg", "photo with brackets"},
                      NameCase{"Backslash", "C:\\Photos\\x.jpg", "photo with backslashes"},
                      NameCase{"LongestName", std::string(251, 'n') + ".jpg", "long photo"},
                      NameCase{"NotUtf8", "\xff\xfe\x80\xc3.jpg", "photo with a bad name"},
                      NameCase{"Cyrillic", "Фото с моря.JPG", "photo from the sea"},
                      NameCase{"LeadingBlank", " blank.jpg", "photo with a blank"},
                      NameCase{"ZeroBytes", "empty.jpg", ""}),
    [](const auto& test) { return std::string(test.param.label); });

TEST_F(HostileSource, UnreadableFileLeavesItsNumberEmptyAndNumberingGoesOn) {
    const std::string src = Folder("src");
    const std::string dest = Folder("dest");
    WriteFile(src + "/a.jpg", "photo a");
    WriteFile(src + "/b.jpg", "locked photo");
    WriteFile(src + "/c.jpg", "photo c");
    ASSERT_EQ(::chmod((src + "/b.jpg").c_str(), 0), 0);
    VERNISEL_REQUIRE_FAULT(DropDacCapabilities());
    const int probe = ::open((src + "/b.jpg").c_str(), O_RDONLY);
    if (probe >= 0) {
        ::close(probe);
        GTEST_SKIP() << "fault not available: the file stays readable (a capability other "
                        "than CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH allows it)";
    }
    ASSERT_EQ(errno, EACCES);

    const std::vector<std::string> list = ListSourceFiles(src).Strings();
    EXPECT_EQ(list, (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
    ImportImages(src, dest, list);
    RestoreDacCapabilities();

    EXPECT_EQ(Entries(dest + "/wwws/images"), (std::set<std::string>{"1.jpg", "3.jpg"}));
    EXPECT_EQ(ReadFile(ImagePath(dest, 1)), "photo a");
    EXPECT_EQ(ReadFile(ImagePath(dest, 3)), "photo c");
    EXPECT_EQ(ReadFile(src + "/b.jpg"), "locked photo");
}

// A file of 2 GiB that is almost all hole: copied with its size and its bytes. The
// copy may take the whole 2 GiB on disk, so it needs room and is removed at once.
TEST_F(HostileSource, SparseTwoGigabyteFileIsCopiedWithItsSize) {
    constexpr off_t kSize = off_t{2} << 30;
    constexpr std::uint64_t kNeeded = std::uint64_t{3} << 30;
    if (FreeBytes(Dir()) < kNeeded)
        GTEST_SKIP() << "fault not available: less than 3 GiB free under " << Dir();
    const std::string src = Folder("src");
    const std::string dest = Folder("dest");
    WriteFile(src + "/a.jpg", "photo a");
    WriteFile(src + "/c.jpg", "photo c");
    {
        const int fd = ::open((src + "/b.jpg").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, kSize), 0);
        ASSERT_EQ(::pwrite(fd, "HEAD", 4, 0), 4);
        ASSERT_EQ(::pwrite(fd, "MIDDLE", 6, kSize / 2), 6);
        ASSERT_EQ(::pwrite(fd, "TAIL", 4, kSize - 4), 4);
        ::close(fd);
    }

    ImportImages(src, dest, ListSourceFiles(src));
    std::filesystem::remove(src + "/b.jpg");

    const std::string big = ImagePath(dest, 2);
    std::error_code error;
    EXPECT_EQ(std::filesystem::file_size(big, error), static_cast<std::uintmax_t>(kSize));
    const int fd = ::open(big.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    char buffer[8] = {};
    EXPECT_EQ(::pread(fd, buffer, 4, 0), 4);
    EXPECT_EQ(std::string(buffer, 4), "HEAD");
    EXPECT_EQ(::pread(fd, buffer, 6, kSize / 2), 6);
    EXPECT_EQ(std::string(buffer, 6), "MIDDLE");
    EXPECT_EQ(::pread(fd, buffer, 8, kSize / 2 - 8), 8);
    EXPECT_EQ(std::string(buffer, 8), std::string(8, '\0'));
    EXPECT_EQ(::pread(fd, buffer, 4, kSize - 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "TAIL");
    ::close(fd);
    std::filesystem::remove(big);
    EXPECT_EQ(ReadFile(ImagePath(dest, 1)), "photo a");
    EXPECT_EQ(ReadFile(ImagePath(dest, 3)), "photo c");
}

} // namespace
} // namespace vernisel::test
