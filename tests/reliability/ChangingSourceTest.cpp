// A source file that changes while the import copies it, as when a camera or a sync
// tool is still writing it or a program rewrites it in place. The shim reads that one
// file slowly, in small pieces, and the test changes it once the copy has begun. The
// image is then the file as it was before or as it is after, whole, or there is no
// image and the report says the file changed; never a mix of the two. The source is the
// driver's own file, which it leases: the design sees every writer of it, however long a
// write takes or however busy the machine, so no mix is excused here.
#include "Faults.h"
#include "builder/Paths.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <set>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vernisel::test {
namespace {

// Writes bytes over the file in place, from its start, then cuts it to their length:
// the same inode, as a program that rewrites a file keeps it.
void Rewrite(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path;
    EXPECT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(bytes.size())), 0);
    ::close(fd);
}

void Append(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path;
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

// The environment that makes the shim read the source file name slowly and create
// the marker file when that begins.
std::vector<std::string> SlowRead(const std::string& name, const std::string& marker,
                                  int microseconds, int chunk) {
    return {"FAULTSHIM_SLOW_READ_SUBSTR=/src/" + name, "FAULTSHIM_SLOW_STARTED=" + marker,
            "FAULTSHIM_SLOW_USEC=" + std::to_string(microseconds),
            "FAULTSHIM_SLOW_CHUNK=" + std::to_string(chunk)};
}

// Waits until the marker exists; false when the driver ended first.
bool WaitForMarker(DriverProcess& driver, const std::string& marker) {
    while (!Exists(marker)) {
        if (driver.Ended())
            return Exists(marker);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

struct Change {
    const char* name;
    // The file before, and the versions the test writes in place after the copy has
    // begun, one after another; with keepChanging, over and over until the import ends.
    std::string before;
    std::vector<std::string> after;
    bool keepChanging;
};

void PrintTo(const Change& c, std::ostream* os) {
    *os << c.name;
}

class SourceChangedDuringItsCopy : public FaultTest,
                                   public ::testing::WithParamInterface<Change> {};

TEST_P(SourceChangedDuringItsCopy, ImageIsTheOldOrTheNewFileWholeOrAbsentAsChanged) {
    const Change& c = GetParam();
    Watchdog watchdog(120);
    const std::string src = Folder("src");
    const std::string dest = Folder("dest");
    const std::string a = Photo("a", 40000);
    const std::string c3 = Photo("c", 40000);
    WriteFile(src + "/a.jpg", a);
    WriteFile(src + "/b.jpg", c.before);
    WriteFile(src + "/c.jpg", c3);
    const std::string marker = At("copy-begun");

    // b.jpg is read 16 KiB at a time, 3 ms apart: its copy takes a tenth of a second
    // or more, and the test changes the file within it.
    DriverProcess driver({"--report", "import", src, dest, "a.jpg", "b.jpg", "c.jpg"},
                         SlowRead("b.jpg", marker, 3000, 16384), true);
    ASSERT_EQ(driver.StartError(), "");
    ASSERT_TRUE(WaitForMarker(driver, marker)) << "b.jpg was never read";
    std::set<std::string> versions = {c.before};
    std::size_t next = 0;
    do {
        const std::string& bytes = c.after[next % c.after.size()];
        if (bytes.starts_with(c.before) && !c.keepChanging)
            Append(src + "/b.jpg", bytes.substr(c.before.size()));
        else
            Rewrite(src + "/b.jpg", bytes);
        versions.insert(bytes);
        ++next;
        if (c.keepChanging)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (c.keepChanging ? !driver.Ended() : next < c.after.size());
    const std::string output = driver.ReadRest();
    ASSERT_EQ(driver.Wait(), 0) << output;

    EXPECT_EQ(ReadFile(ImagePath(dest, 1)), a);
    EXPECT_EQ(ReadFile(ImagePath(dest, 3)), c3);
    const std::string image = ImagePath(dest, 2);
    if (Exists(image)) {
        EXPECT_EQ(output, "ok\n");
        const std::string copy = ReadFile(image);
        EXPECT_TRUE(versions.count(copy) == 1)
            << "2.jpg is no version of b.jpg: " << Difference(copy, c.before)
            << " of the one before, " << Difference(copy, c.after.back()) << " of the last one";
    } else {
        EXPECT_EQ(output, "failed 2 Changed\nok\n");
    }
    EXPECT_EQ(Entries(ImagesFolderPath(dest)).size(), Exists(image) ? 3U : 2U);
}

const std::string kBefore = Photo("before", 600000);

INSTANTIATE_TEST_SUITE_P(
    Faults, SourceChangedDuringItsCopy,
    ::testing::Values(
        // Rewritten in place once, with the same size: only its times tell.
        Change{"RewrittenOnceSameSize", kBefore, {Photo("after", 600000)}, false},
        // Still being written: a piece is added at the end.
        Change{"GrowsAtTheEnd", kBefore, {kBefore + Photo("tail", 300000)}, false},
        Change{"RewrittenShorter", kBefore, {Photo("after", 200000)}, false},
        // Rewritten over and over until the import has ended.
        Change{"KeepsChanging", kBefore, {Photo("one", 600000), Photo("two", 600000)}, true}),
    [](const auto& test) { return std::string(test.param.name); });

// The import opens the next files ahead of the one it copies. A file that changed
// after it was opened but was finished before its own copy began is copied as it is
// then, whole, at its final size.
class ReadAhead : public FaultTest {};

TEST_F(ReadAhead, FileFinishedBeforeItsCopyBeganIsCopiedWholeAtItsFinalSize) {
    Watchdog watchdog(120);
    const std::string src = Folder("src");
    const std::string dest = Folder("dest");
    constexpr int kFiles = 20;
    std::vector<std::string> args = {"import", src, dest};
    std::vector<std::string> bytes;
    for (int k = 1; k <= kFiles; ++k) {
        const std::string name = "f" + std::to_string(100 + k) + ".jpg";
        args.push_back(name);
        bytes.push_back(Photo(name, 64000));
        WriteFile(src + "/" + name, bytes.back());
    }
    const std::string marker = At("copy-begun");
    // The first file is read 4 KiB at a time, 20 ms apart: a third of a second during
    // which the files after it are open already; the tenth grows meanwhile.
    DriverProcess driver(args, SlowRead("f101.jpg", marker, 20000, 4096), true);
    ASSERT_EQ(driver.StartError(), "");
    ASSERT_TRUE(WaitForMarker(driver, marker)) << "f101.jpg was never read";
    const std::string tail = Photo("tail", 150000);
    Append(src + "/f110.jpg", tail);
    bytes[9] += tail;
    const std::string output = driver.ReadRest();
    ASSERT_EQ(driver.Wait(), 0) << output;
    EXPECT_EQ(output, "ok\n");

    for (int k = 1; k <= kFiles; ++k) {
        const std::string image = ImagePath(dest, k);
        EXPECT_EQ(Exists(image)
                      ? Difference(ReadFile(image), bytes[static_cast<std::size_t>(k - 1)])
                      : "absent",
                  "whole")
            << k << ".jpg";
    }
}

// A writer at work on the source the whole time, turning all of its 4 MiB from one
// letter to another and back, while it is imported again and again. The kernel stamps
// a file's times when a write begins, so a write under way when the copy begins leaves
// the same size and times before and after the copy; a writer through a memory map may
// not touch the times at all; and one that puts the modification time back leaves only
// the change time. The image is always one version whole, or absent with the file
// reported as changed.
// Where the import finds the source: its own file, which it may lease; a file of
// another user, which it may not (the driver without CAP_LEASE), so that only a watch
// of its writes, its times and the second look tell; or through FUSE (bindfs), with the
// writer at work on the file beneath, where the import sees neither the writes nor a
// lease, and the copy's first read fills the cache that the second look must not trust.
enum class Seen { Owned, NotOwned, ThroughFuse };

using Clock = std::chrono::steady_clock;

// A stretch of time during which the writer left the file half rewritten without
// touching it: from the start of one write call (when the kernel stamps the times) to
// the start of the next one of the same save, or to the end of the save's last call.
struct Stall {
    Clock::time_point from;
    Clock::time_point to;
};

// Where a writer notes its stalls, on the monotonic clock.
class StallLog {
public:
    // A write call of a save begins: the stretch since the previous one ends.
    void Write() {
        const Clock::time_point now = Clock::now();
        if (open_)
            stalls_.push_back({last_, now});
        last_ = now;
        open_ = true;
    }
    // The save's last call has returned: the file is one version again.
    void Saved() {
        if (open_)
            stalls_.push_back({last_, Clock::now()});
        open_ = false;
    }
    const std::vector<Stall>& stalls() const { return stalls_; }

private:
    std::vector<Stall> stalls_;
    Clock::time_point last_;
    bool open_ = false;
};

// What the import promises for a file it may not lease (docs/reliability.md): a writer
// that makes progress at least once a second is seen, since a file changed within the
// second before its copy began is looked at again once that second is over. Only a
// writer that leaves the file half written and untouched from before the copy to a
// second past it can give a mixed image. The file system stamps its times from a clock
// that may lag by a tick, hence a little less than the second.
constexpr auto kPromisedWindow = std::chrono::milliseconds(950);

// The longest stall that overlaps [from, to], when it is as long as the window the
// design does not promise to catch; zero otherwise.
Clock::duration StallBeyondPromise(const std::vector<Stall>& stalls, Clock::time_point from,
                                   Clock::time_point to) {
    Clock::duration longest{};
    for (const Stall& s : stalls) {
        if (s.from <= to && s.to >= from && s.to - s.from >= kPromisedWindow)
            longest = std::max(longest, s.to - s.from);
    }
    return longest;
}

long Milliseconds(Clock::duration d) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

struct Writer {
    const char* name;
    // Turns the whole file (of size bytes) into letter: through path, or through map,
    // a shared memory map of it held the whole time; notes each write call in log.
    void (*write)(const std::string& path, char* map, std::size_t size, char letter, StallLog& log);
    bool mapped;
    Seen seen = Seen::Owned;
    // A pause after each save, as a program that saves a file makes: without it a
    // writer beneath FUSE, rewriting the file back to back, can leave the second look
    // the very mix the copy read (docs/reliability.md).
    int pauseMicroseconds = 0;
};

void PrintTo(const Writer& w, std::ostream* os) {
    *os << w.name;
}

constexpr std::size_t kWrittenSize = std::size_t{4} << 20;

// Opens the file, writes all of it with one pwrite and closes it, as a program that
// saves a file in place does; with timesBack, puts its access and modification times
// back before closing.
void Pwrite(const std::string& path, std::size_t size, char letter, bool timesBack, StallLog& log) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct stat st {};
    ::fstat(fd, &st);
    const std::string bytes(size, letter);
    log.Write();
    EXPECT_EQ(::pwrite(fd, bytes.data(), size, 0), static_cast<ssize_t>(size));
    log.Saved();
    if (timesBack) {
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(fd, times);
    }
    ::close(fd);
}

void OnePwrite(const std::string& path, char*, std::size_t size, char letter, StallLog& log) {
    Pwrite(path, size, letter, false, log);
}

void PutsTheTimesBack(const std::string& path, char*, std::size_t size, char letter,
                      StallLog& log) {
    Pwrite(path, size, letter, true, log);
}

void ThroughTheMap(const std::string&, char* map, std::size_t size, char letter, StallLog& log) {
    log.Write();
    std::memset(map, letter, size);
    log.Saved();
}

// Rewrites the file from its end back to its start in pieces of 64 KiB, and halfway
// through stops for 50 to 200 ms, as an editor that saves a large file while the
// system is busy does.
void BackToFrontWithAPause(const std::string& path, char*, std::size_t size, char letter,
                           StallLog& log) {
    constexpr std::size_t kPiece = 64 << 10;
    static std::mt19937 random(20261218);
    const auto pause = std::chrono::milliseconds(50 + random() % 151);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::string piece(kPiece, letter);
    for (std::size_t at = size; at > 0; at -= kPiece) {
        if (at == size / 2)
            std::this_thread::sleep_for(pause);
        log.Write();
        EXPECT_EQ(::pwrite(fd, piece.data(), kPiece, static_cast<off_t>(at - kPiece)),
                  static_cast<ssize_t>(kPiece));
    }
    log.Saved();
    ::close(fd);
}

class WriterUnderWay : public FaultTest, public ::testing::WithParamInterface<Writer> {};

TEST_P(WriterUnderWay, EveryImageIsOneVersionWholeOrAbsentAsChanged) {
    const Writer& w = GetParam();
    Watchdog watchdog(240);
    const std::string under = Folder("src");
    const std::string path = under + "/b.jpg";
    WriteFile(path, std::string(kWrittenSize, 'A'));
    std::string src = under;
    std::vector<std::string> driverOptions = {"--report"};
    if (w.seen == Seen::NotOwned) {
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        driverOptions.push_back("--without-lease");
    } else if (w.seen == Seen::ThroughFuse) {
        src = Folder("view");
        VERNISEL_REQUIRE_FAULT(MountFuseView(under, src));
    }
    char* map = nullptr;
    if (w.mapped) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        void* m = ::mmap(nullptr, kWrittenSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd); // the map keeps the file open for writing
        ASSERT_NE(m, MAP_FAILED);
        map = static_cast<char*>(m);
    }
    std::atomic<bool> stop{false};
    std::atomic<long> saves{0};
    StallLog log; // the writer's alone until it has ended
    std::thread writer([&] {
        for (char letter = 'B'; !stop; letter = letter == 'A' ? 'B' : 'A') {
            w.write(path, map, kWrittenSize, letter, log);
            ++saves;
            if (w.pauseMicroseconds > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(w.pauseMicroseconds));
        }
    });

    // Each import begins once the writer has begun a save since the previous one began:
    // however busy the machine, the imports never run beside an idle writer.
    constexpr int kImports = 30;
    struct Import {
        Clock::time_point began, ended;
        std::string mix; // how the image mixes two versions; empty when it does not
    };
    std::vector<Import> imports;
    int whole = 0;
    long seen = -1;
    for (int i = 0; i < kImports; ++i) {
        while (saves.load() == seen)
            std::this_thread::yield();
        seen = saves.load();
        const std::string dest = Folder("dest" + std::to_string(i));
        std::vector<std::string> args = driverOptions;
        args.insert(args.end(), {"import", src, dest, "b.jpg"});
        Import import;
        import.began = Clock::now();
        const DriverRun run = RunDriver(args, {}, false);
        import.ended = Clock::now();
        const std::string image = ImagePath(dest, 1);
        if (!Exists(image)) {
            EXPECT_EQ(run.output, "failed 1 Changed\nok\n") << "import " << i;
        } else {
            EXPECT_EQ(run.output, "ok\n") << "import " << i;
            const std::string copy = ReadFile(image);
            if (copy == std::string(kWrittenSize, 'A') || copy == std::string(kWrittenSize, 'B'))
                ++whole;
            else
                import.mix = std::to_string(copy.size()) + " bytes, " +
                             std::to_string(std::count(copy.begin(), copy.end(), 'A')) +
                             " of them A";
        }
        imports.push_back(import);
    }
    stop = true;
    writer.join();
    if (map)
        ::munmap(map, kWrittenSize);

    // A mixed image fails the test unless the writer, during that import, left the file
    // half written for longer than the design promises to see (only where the import
    // may not lease the file: a lease sees any writer that holds it open).
    int beyond = 0;
    int mixed = 0;
    for (std::size_t i = 0; i < imports.size(); ++i) {
        if (imports[i].mix.empty())
            continue;
        ++mixed;
        const Clock::duration stall =
            w.seen == Seen::Owned
                ? Clock::duration{}
                : StallBeyondPromise(log.stalls(), imports[i].began, imports[i].ended);
        if (stall > Clock::duration{}) {
            ++beyond;
            std::printf("import %zu mixes two versions (%s), beside a writer stalled for %ld ms: "
                        "beyond what the design promises to see\n",
                        i, imports[i].mix.c_str(), Milliseconds(stall));
        } else {
            ADD_FAILURE() << "import " << i << " mixes two versions (" << imports[i].mix
                          << ") though the writer never stalled for "
                          << Milliseconds(kPromisedWindow) << " ms while it ran ("
                          << Milliseconds(imports[i].ended - imports[i].began) << " ms)";
        }
    }
    Clock::duration longest{};
    for (const Stall& s : log.stalls())
        longest = std::max(longest, s.to - s.from);
    std::printf("%d of %d imports gave a whole image, %d a mixed one (%d of them beyond the "
                "promise), %d reported the file changed; the writer saved %ld times, its longest "
                "stall %ld ms\n",
                whole, kImports, mixed, beyond, kImports - whole - mixed, saves.load(),
                Milliseconds(longest));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WriterUnderWay,
    ::testing::Values(
        Writer{"OnePwriteEach", OnePwrite, false}, Writer{"ThroughAMemoryMap", ThroughTheMap, true},
        Writer{"PutsTheTimesBack", PutsTheTimesBack, false},
        Writer{"OnePwriteEachOnAFileOfAnotherUser", OnePwrite, false, Seen::NotOwned, 20000},
        Writer{"PutsTheTimesBackOnAFileOfAnotherUser", PutsTheTimesBack, false, Seen::NotOwned,
               20000},
        Writer{"OnePwriteEachBeneathFuse", OnePwrite, false, Seen::ThroughFuse, 20000},
        Writer{"PutsTheTimesBackBeneathFuse", PutsTheTimesBack, false, Seen::ThroughFuse, 20000},
        Writer{"PausesMidSaveBeneathFuse", BackToFrontWithAPause, false, Seen::ThroughFuse, 20000}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace vernisel::test
