#include "builder/ImageImport.h"

#include "ImportFixture.h"
#include "RunAtWork.h"
#include "builder/FileSystem.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <set>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vernisel {
namespace {

using test::Entries;
using test::Exists;
using test::ReadFile;
using test::WriteFile;

using ImageImportTest = test::ImportFixture;

// A file's access and modification time, in nanoseconds since 1970. The values the
// tests use are whole multiples of 100 ns, which Windows keeps.
struct Times {
    std::int64_t accessed = 0;
    std::int64_t modified = 0;
    bool operator==(const Times&) const = default;
};

#ifdef _WIN32
constexpr std::int64_t kTicksTo1970 = 116444736000000000;

FILETIME ToFileTime(std::int64_t nanoseconds) {
    const auto ticks = static_cast<std::uint64_t>(nanoseconds / 100 + kTicksTo1970);
    return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

std::int64_t FromFileTime(const FILETIME& time) {
    const auto ticks =
        static_cast<std::int64_t>((std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
    return (ticks - kTicksTo1970) * 100;
}

HANDLE OpenForTimes(const std::string& path) {
    return ::CreateFileW(test::FsPath(path).c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
}

void SetTimes(const std::string& path, const Times& times) {
    const HANDLE file = OpenForTimes(path);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    const FILETIME accessed = ToFileTime(times.accessed);
    const FILETIME modified = ToFileTime(times.modified);
    EXPECT_TRUE(::SetFileTime(file, nullptr, &accessed, &modified)) << path;
    ::CloseHandle(file);
}

Times TimesOf(const std::string& path) {
    const HANDLE file = OpenForTimes(path);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << path;
    FILETIME accessed{};
    FILETIME modified{};
    EXPECT_TRUE(::GetFileTime(file, nullptr, &accessed, &modified)) << path;
    ::CloseHandle(file);
    return {FromFileTime(accessed), FromFileTime(modified)};
}
#else
void SetTimes(const std::string& path, const Times& times) {
    const timespec both[2] = {{times.accessed / 1'000'000'000, times.accessed % 1'000'000'000},
                              {times.modified / 1'000'000'000, times.modified % 1'000'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), both, 0), 0) << path;
}

Times TimesOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return {std::int64_t{st.st_atim.tv_sec} * 1'000'000'000 + st.st_atim.tv_nsec,
            std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec};
}
#endif

// Calls a function when the import begins a chosen file, as another program would act
// while the import runs.
class OnBeginItem : public WorkObserver {
public:
    OnBeginItem(std::uint64_t index, std::function<void()> act)
        : index_(index), act_(std::move(act)) {}
    void BeginItem(std::uint64_t index, std::string_view) override {
        if (index == index_)
            act_();
    }

private:
    std::uint64_t index_;
    std::function<void()> act_;
};

// Rewrites a source the first few times bytes of it are copied, as a camera or a sync
// tool still writing the file would: each time with another length and other bytes.
class RewriteWhileCopied : public WorkObserver {
public:
    RewriteWhileCopied(std::string path, int times) : path_(std::move(path)), left_(times) {}
    void Copied(std::uint64_t) override {
        if (left_ > 0)
            WriteFile(path_, Version(left_--));
    }
    static std::string Version(int n) {
        return "version " + std::string(static_cast<std::size_t>(n), '+');
    }

private:
    std::string path_;
    int left_;
};

#ifndef _WIN32
// The names of the files in folder that were opened while call ran.
std::multiset<std::string> OpenedDuring(const std::string& folder,
                                        const std::function<void()>& call) {
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(watch, 0);
    EXPECT_GE(::inotify_add_watch(watch, folder.c_str(), IN_OPEN), 0);
    call();
    std::multiset<std::string> opened;
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* p = buffer; p < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            if (event->len > 0 && !(event->mask & IN_ISDIR))
                opened.insert(event->name);
            p += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    return opened;
}
#endif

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
#ifndef _WIN32 // links need a privilege on Windows
    std::filesystem::create_symlink("nowhere", Src() + "/dangling");
#endif
    Put("7", "seven");
    ImportImages(Src(), Dst(), {"1", "gone", "folder", "dangling", "5", "", "7"});
    EXPECT_EQ(Images(), (std::set<std::string>{"1.jpg", "5.jpg", "7.jpg"}));
    EXPECT_EQ(ReadFile(Image(5)), "five");
    EXPECT_EQ(ReadFile(Image(7)), "seven");
}

// A FIFO put where a listed file was must be passed over, never read: reading one
// would wait for a writer forever.
TEST_F(ImageImportTest, FifoIsSkippedWithoutHanging) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no FIFOs in folders: its named pipes live apart";
#else
    Put("a.jpg", "a");
    ASSERT_EQ(::mkfifo((Src() + "/pipe.jpg").c_str(), 0666), 0);
    Put("c.jpg", "c");
    ImportImages(Src(), Dst(), {"a.jpg", "pipe.jpg", "c.jpg"});
    EXPECT_EQ(Images(), (std::set<std::string>{"1.jpg", "3.jpg"}));
    EXPECT_EQ(ReadFile(Image(3)), "c");
#endif
}

// Symbolic links need the privilege to create them on Windows (an administrator's or
// the developer mode's), which a test run does not have.
constexpr const char* kNoLinksOnWindows = "making symbolic links needs a privilege on Windows";

TEST_F(ImageImportTest, SymlinkToAFileIsCopiedAsItsContents) {
#ifdef _WIN32
    GTEST_SKIP() << kNoLinksOnWindows;
#endif
    WriteFile(At("elsewhere.jpg"), "target bytes");
    std::filesystem::create_symlink(At("elsewhere.jpg"), Src() + "/link.jpg");
    ImportImages(Src(), Dst(), {"link.jpg"});
    EXPECT_FALSE(std::filesystem::is_symlink(Image(1)));
    EXPECT_EQ(ReadFile(Image(1)), "target bytes");
}

// POSIX names are bytes, which may be no UTF-8 at all; Windows names are UTF-16, which
// the builder reaches from UTF-8, characters beyond 16 bits included.
TEST_F(ImageImportTest, NameThatIsNotUtf8IsCopied) {
#ifdef _WIN32
    const std::string name = "Фото \xf0\x9f\x93\xb7 \xe2\x82\xac.jpg";
#else
    const std::string name = "\xff\xfe photo \xe9.jpg";
#endif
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
#ifdef _WIN32
    GTEST_SKIP() << kNoLinksOnWindows;
#endif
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

// Random bytes, different for every seed, so that an image copied to the wrong number
// or cut short never matches.
std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// An album of real size: hundreds of files, some empty, some just around the copy
// buffer's size and its multiples, some of several MiB, and names in the list that
// are missing, all in a shuffled order. Every number must hold exactly its file.
TEST_F(ImageImportTest, HundredsOfFilesOfEverySizeEachLandUnderTheirNumber) {
    constexpr std::size_t kKiB = 1024;
    std::vector<std::size_t> sizes = {0,
                                      0,
                                      1,
                                      4095,
                                      4096,
                                      128 * kKiB - 1,
                                      128 * kKiB,
                                      128 * kKiB + 1,
                                      256 * kKiB - 1,
                                      256 * kKiB,
                                      256 * kKiB + 1,
                                      2 * kKiB * kKiB + 3,
                                      5 * kKiB * kKiB - 7};
    std::mt19937 random(2024);
    // Fewer on Windows, where each copy is flushed on its own and Wine makes that slow.
#ifdef _WIN32
    constexpr std::size_t kFiles = 120;
#else
    constexpr std::size_t kFiles = 333;
#endif
    while (sizes.size() < kFiles)
        sizes.push_back(random() % (24 * kKiB));
    std::shuffle(sizes.begin(), sizes.end(), random);

    std::vector<std::string> list;
    std::vector<std::string> contents; // by place in the list; none for a missing name
    std::set<std::string> expected;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (i == 40 || i == 41 || i == 100) {
            list.push_back("missing-" + std::to_string(i));
            contents.emplace_back();
            continue;
        }
        const std::string name = "photo-" + std::to_string(i) + ".jpg";
        contents.push_back(RandomBytes(sizes[i], static_cast<unsigned>(i)));
        Put(name, contents.back());
        list.push_back(name);
        expected.insert(std::to_string(i + 1) + ".jpg");
    }

    const ImportReport report = ImportImages(Src(), Dst(), list);

    EXPECT_EQ(report.copied, expected.size());
    std::vector<std::int32_t> failedNumbers;
    for (const ImportProblem& problem : report.failed)
        failedNumbers.push_back(problem.number);
    EXPECT_EQ(failedNumbers, (std::vector<std::int32_t>{41, 42, 101}));
    const std::set<std::string> images = Images();
    std::vector<std::string> missing;
    std::vector<std::string> unexpected;
    std::set_difference(expected.begin(), expected.end(), images.begin(), images.end(),
                        std::back_inserter(missing));
    std::set_difference(images.begin(), images.end(), expected.begin(), expected.end(),
                        std::back_inserter(unexpected));
    EXPECT_EQ(missing, std::vector<std::string>{});
    EXPECT_EQ(unexpected, std::vector<std::string>{});
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string image = std::to_string(i + 1) + ".jpg";
        if (!expected.count(image) || !images.count(image))
            continue;
        const std::string copy = ReadFile(Image(static_cast<int>(i) + 1));
        // Compared as a whole; the sizes say more than the bytes of a failed match.
        EXPECT_TRUE(copy == contents[i]) << list[i] << " as " << image << ": " << copy.size()
                                         << " bytes, " << contents[i].size() << " expected";
    }
}

#ifdef _WIN32
// Windows has no modes: a new image is a plain file like any other the user makes,
// never the hidden file it was while it was being written, and never read-only.
TEST_F(ImageImportTest, ImagesAreNeitherHiddenNorReadOnly) {
    Put("a.jpg", "a");
    Put("empty.jpg", "");
    ImportImages(Src(), Dst(), {"a.jpg", "empty.jpg"});
    for (const std::string& path : {Image(1), Image(2), Dst() + "/wwws", Dst() + "/wwws/images"}) {
        const DWORD attributes = ::GetFileAttributesW(test::FsPath(path).c_str());
        ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << path;
        EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY |
                                FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_TEMPORARY),
                  0u)
            << path;
    }
}
#else
// A mode the way chmod takes it, e.g. "0644".
std::string Octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
    return text;
}

std::string ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? Octal(st.st_mode & 07777) : "missing";
}

// The images are for a web server that usually runs as another user: they get the
// mode any new file of the user gets (0666 less the umask), as do their folders.
TEST_F(ImageImportTest, ImagesAndTheirFoldersTakeTheModeTheUmaskLeaves) {
    Put("a.jpg", "a");
    Put("empty.jpg", "");
    for (const mode_t mask : {mode_t{022}, mode_t{002}, mode_t{027}}) {
        SCOPED_TRACE("umask " + Octal(mask));
        const std::string dest = At("dst-" + Octal(mask));
        std::filesystem::create_directory(dest);
        const mode_t old = ::umask(mask);
        ImportImages(Src(), dest, {"a.jpg", "empty.jpg"});
        ::umask(old);
        EXPECT_EQ(ModeOf(dest + "/wwws"), Octal(0777 & ~mask));
        EXPECT_EQ(ModeOf(dest + "/wwws/images"), Octal(0777 & ~mask));
        EXPECT_EQ(ModeOf(dest + "/wwws/images/1.jpg"), Octal(0666 & ~mask));
        EXPECT_EQ(ModeOf(dest + "/wwws/images/2.jpg"), Octal(0666 & ~mask));
    }
}

#endif

// A program may rewrite a file and then put its modification time back (as a tool
// that keeps times does): the change time, which no program can set, still tells.
TEST_F(ImageImportTest, ARewriteIsSeenEvenWhenItsWriterPutsTheTimesBack) {
    Put("a.jpg", "AAAAAAAA");
    const fs::Folder folder = fs::OpenFolder(Src());
    fs::Status error;
    const fs::File file = fs::OpenForRewrite(folder, "a.jpg", false, error);
    ASSERT_TRUE(file) << error.Message();
    fs::FileState before;
    ASSERT_TRUE(fs::StateOf(file, before));
    // Past the granularity of the file system's clock, so that a new time is another.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_TRUE(fs::WriteAll(file, "BBBBBBBB"));
    ASSERT_TRUE(fs::KeepTimes(file, before));
    fs::FileState after;
    ASSERT_TRUE(fs::StateOf(file, after));
    ASSERT_EQ(after.size, before.size);
    ASSERT_EQ(after.modified, before.modified);
    EXPECT_FALSE(fs::Unchanged(before, after));
}

// Files of procfs, sysfs and some FUSE file systems report size 0 and still have
// contents: only reading to the end tells. A kernel file that never changes stands
// for them.
TEST_F(ImageImportTest, FileThatReportsNoSizeIsCopiedInFull) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no virtual files that report no size";
#else
    const std::string folder = "/proc/sys/kernel";
    const std::vector<std::string> names = {"ostype", "osrelease"};
    std::vector<std::string> contents;
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0)
            GTEST_SKIP() << path << " is not a regular file that reports size 0 here";
        contents.push_back(ReadFile(path));
        ASSERT_FALSE(contents.back().empty()) << path;
    }
    ImportImages(folder, Dst(), names);
    EXPECT_EQ(ReadFile(Image(1)), contents[0]);
    EXPECT_EQ(ReadFile(Image(2)), contents[1]);
#endif
}

// Source and collection on two different file systems: the kernel refuses some
// in-kernel copies between them (EXDEV), and a file renamed into place must have
// been written on the collection's own file system.
class CrossFileSystemImportTest : public ImageImportTest {
protected:
    ~CrossFileSystemImportTest() override {
        std::error_code ignored;
        if (!shm_.empty())
            std::filesystem::remove_all(shm_, ignored);
#ifndef _WIN32
        if (mounted_)
            ::umount2(Other().c_str(), MNT_DETACH);
#endif
    }

    // A folder on another file system than Dir(), or "" with the reason in why: a
    // fresh folder in /dev/shm when that is another file system, else a tmpfs
    // mounted in a private mount namespace of this process (needs CAP_SYS_ADMIN).
    std::string OtherFileSystem(std::string& why) {
#ifdef _WIN32
        why = "a test cannot mount a second volume on Windows";
        return {};
#else
        struct stat here {};
        struct stat shm {};
        if (::stat(Dir().c_str(), &here) == 0 && ::stat("/dev/shm", &shm) == 0 &&
            shm.st_dev != here.st_dev) {
            std::string pattern = "/dev/shm/vernisel-test-XXXXXX";
            if (::mkdtemp(pattern.data()) != nullptr)
                return shm_ = pattern;
        }
        std::filesystem::create_directory(Other());
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("vernisel-test", Other().c_str(), "tmpfs", 0, "size=64m") != 0) {
            why = std::string("/dev/shm is not another file system here, and a tmpfs "
                              "cannot be mounted: ") +
                  std::strerror(errno);
            return {};
        }
        mounted_ = true;
        return Other();
#endif
    }

    std::string Other() const {
        return At("other");
    }

private:
    std::string shm_;
    bool mounted_ = false;
};

TEST_F(CrossFileSystemImportTest, CopiesWholeImagesBothWaysAndLeavesNothingElse) {
    std::string why;
    const std::string other = OtherFileSystem(why);
    if (other.empty())
        GTEST_SKIP() << why;
    const std::vector<std::size_t> sizes = {0, 1, 128 * 1024 + 1, 3 * 1024 * 1024 + 17, 5000};
    std::vector<std::string> names;
    for (std::size_t i = 0; i < sizes.size(); ++i)
        names.push_back("photo-" + std::to_string(i) + ".jpg");

    struct Way {
        const char* name;
        std::string source, dest;
    };
    const std::string otherSource = other + "/src";
    const std::string otherDest = other + "/dst";
    for (const Way& way : {Way{"other file system to here", otherSource, Dst()},
                           Way{"here to other file system", Src(), otherDest}}) {
        SCOPED_TRACE(way.name);
        std::filesystem::create_directories(way.source);
        std::filesystem::create_directories(way.dest);
        for (std::size_t i = 0; i < sizes.size(); ++i)
            WriteFile(way.source + "/" + names[i],
                      RandomBytes(sizes[i], static_cast<unsigned>(100 + i)));

        ImportImages(way.source, way.dest, names);

        const std::string images = way.dest + "/wwws/images";
        EXPECT_EQ(Entries(way.dest), std::set<std::string>{"wwws"});
        EXPECT_EQ(Entries(way.dest + "/wwws"), std::set<std::string>{"images"});
        EXPECT_EQ(Entries(images),
                  (std::set<std::string>{"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"}));
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const std::string path = images + "/" + std::to_string(i + 1) + ".jpg";
            if (Exists(path)) {
                EXPECT_TRUE(ReadFile(path) == RandomBytes(sizes[i], static_cast<unsigned>(100 + i)))
                    << path;
            }
        }
        std::set<std::string> sources(names.begin(), names.end());
        EXPECT_EQ(Entries(way.source), sources);
    }
}

// A copy that fails part-way (here: the file size limit, as a full disk would)
// removes its partial image so that a later import can fill the number.
TEST_F(ImageImportTest, FailedCopyRemovesItsPartialImage) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no limit on the size of a process's files to stand in "
                    "for a full disk";
#else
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
#endif
}

TEST_F(ImageImportTest, CopyKeepsTheSourcesModificationAndAccessTime) {
    Put("a", "photo");
    const Times times{1'000'000'000'123'456'700, 1'300'000'000'987'654'300};
    SetTimes(Src() + "/a", times);
    ImportImages(Src(), Dst(), {"a"});
    const Times copied = TimesOf(Image(1));
    EXPECT_EQ(copied.modified, times.modified);
#ifdef _WIN32
    // Wine counts the import's opening of the source as an access (Windows itself
    // mostly keeps no access times): the copy has the source's, whatever that is.
    EXPECT_EQ(copied.accessed, TimesOf(Src() + "/a").accessed);
#else
    EXPECT_EQ(copied.accessed, times.accessed);
#endif
}

// The next files are opened ahead of their copy; one that grows after that, or is
// finished by its writer only then, is still copied to its end.
TEST_F(ImageImportTest, FileThatGrewAfterItWasOpenedAheadIsCopiedWhole) {
    Put("a", "a");
    Put("b", "start");
    const std::string whole = "start" + std::string(200000, 'b');
    OnBeginItem grow(0, [&] { Put("b", whole); });
    const ImportReport report = ImportImages(Src(), Dst(), {"a", "b"}, &grow);
    EXPECT_EQ(ReadFile(Image(2)), whole);
    EXPECT_EQ(report.copied, 2u);
}

TEST_F(ImageImportTest, SourceChangedDuringItsCopyIsCopiedAgain) {
    Put("a", "first");
    RewriteWhileCopied rewrite(Src() + "/a", 2);
    const ImportReport report = ImportImages(Src(), Dst(), {"a"}, &rewrite);
    EXPECT_EQ(ReadFile(Image(1)), RewriteWhileCopied::Version(1));
    EXPECT_EQ(report.copied, 1u);
    EXPECT_TRUE(report.failed.empty());
}

TEST_F(ImageImportTest, SourceThatKeepsChangingLeavesItsNumberEmptyAndNoFileBehind) {
    Put("a", "a");
    Put("b", "first");
    Put("c", "c");
    RewriteWhileCopied rewrite(Src() + "/b", 1000);
    const ImportReport report = ImportImages(Src(), Dst(), {"a", "b", "c"}, &rewrite);
    ASSERT_EQ(report.failed.size(), 1u);
    EXPECT_EQ(report.failed[0].name, "b");
    EXPECT_EQ(report.failed[0].number, 2);
    EXPECT_EQ(report.failed[0].reason, CopyFailure::Changed);
    EXPECT_EQ(Images(), (std::set<std::string>{"1.jpg", "3.jpg"}));
}

// A hidden temporary file in the images folder is a leftover of a killed run unless a
// run at work holds its lock.
TEST_F(ImageImportTest, LeftoverTemporaryIsRemovedOneInUseStays) {
    const std::string images = Dst() + "/wwws/images";
    std::filesystem::create_directories(images);
    WriteFile(images + "/.vernisel-5e1f.tmp", "left by a killed run");
    WriteFile(images + "/.vernisel-a0b1.tmp", "being written");
    WriteFile(images + "/.other.tmp", "not ours");
    Put("a", "a");
    {
        const test::HeldByARunAtWork inUse(images + "/.vernisel-a0b1.tmp");
        ImportImages(Src(), Dst(), {"a"});
    }
    EXPECT_EQ(Images(), (std::set<std::string>{".other.tmp", ".vernisel-a0b1.tmp", "1.jpg"}));
    EXPECT_EQ(ReadFile(images + "/.vernisel-a0b1.tmp"), "being written");
}

// Resuming costs a listing: the sources of numbers that have an image are not opened.
TEST_F(ImageImportTest, SecondImportOpensOnlyTheSourcesOfMissingNumbers) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows does not tell a watcher which files were opened";
#else
    const std::vector<std::string> names = {"a", "b", "c", "d", "e", "f"};
    for (const std::string& name : names)
        Put(name, "photo " + name);
    ImportImages(Src(), Dst(), names);
    std::filesystem::remove(Image(2));
    std::filesystem::remove(Image(5));

    ImportReport report;
    EXPECT_EQ(OpenedDuring(Src(), [&] { report = ImportImages(Src(), Dst(), names); }),
              (std::multiset<std::string>{"b", "e"}));
    EXPECT_EQ(report.copied, 2u);
    EXPECT_EQ(report.skipped, 4u);
    EXPECT_EQ(ReadFile(Image(5)), "photo e");

    EXPECT_TRUE(OpenedDuring(Src(), [&] { report = ImportImages(Src(), Dst(), names); }).empty());
    EXPECT_EQ(report.skipped, 6u);
#endif
}

// Two runs filling one collection: a number the other run fills first keeps its image.
TEST_F(ImageImportTest, NumberFilledByAnotherRunMeanwhileKeepsItsImage) {
    Put("a", "a");
    Put("b", "b");
    Put("c", "c");
    OnBeginItem other(0, [&] { WriteFile(Image(2), "from the other run"); });
    const ImportReport report = ImportImages(Src(), Dst(), {"a", "b", "c"}, &other);
    EXPECT_EQ(ReadFile(Image(2)), "from the other run");
    EXPECT_EQ(ReadFile(Image(3)), "c");
    EXPECT_EQ(report.copied, 2u);
    EXPECT_EQ(report.skipped, 1u);
    EXPECT_EQ(Images(), (std::set<std::string>{"1.jpg", "2.jpg", "3.jpg"}));
}

TEST_F(ImageImportTest, UnusableDestinationRaisesNothing) {
    Put("a", "a");
    WriteFile(At("plain"), "x");
    for (const std::string& dest : {At("missing/deeper"), At("plain"), At(std::string(300, 'd'))})
        EXPECT_NO_THROW(ImportImages(Src(), dest, {"a"})) << dest;
    EXPECT_EQ(Entries(Dir()), (std::set<std::string>{"dst", "plain", "src"}));
    EXPECT_EQ(ReadFile(At("plain")), "x");
}

// A file where the images folder should be: no number can get its image, and each
// says the folder is the reason, not the image's own name or the source.
TEST_F(ImageImportTest, ImagesFolderThatCannotBeOpenedIsEveryNumbersReason) {
    Put("a", "a");
    Put("b", "b");
    std::filesystem::create_directory(Dst() + "/wwws");
    WriteFile(Dst() + "/wwws/images", "not a folder");

    const ImportReport report = ImportImages(Src(), Dst(), {"a", "b"});

    EXPECT_EQ(report.copied, 0u);
    ASSERT_EQ(report.failed.size(), 2u);
    for (std::size_t i = 0; i < report.failed.size(); ++i) {
        EXPECT_EQ(report.failed[i].number, static_cast<std::int32_t>(i + 1));
        EXPECT_EQ(report.failed[i].reason, CopyFailure::NoImagesFolder);
    }
    EXPECT_EQ(ReadFile(Dst() + "/wwws/images"), "not a folder");
}

} // namespace
} // namespace vernisel
