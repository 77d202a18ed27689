/*
 * Creates the conditions that fault tests run under, such as small or read-only mounts, disk
 * images, a FUSE view, a full disk and missing permission overrides, and also builds expected
 * bytes and runs the driver. Mount helpers return an empty reason on success and otherwise text
 * saying what failed. Those that add a mount first move into a private mount namespace and then
 * record the folder in a shared list. UnmountAll works back through that list, and the FaultTest
 * destructor calls it after restoring capabilities.
 */
#include "Faults.h"

#include "builder/ImagePages.h"
#include "builder/StartPage.h"
#include "builder/TextFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <linux/capability.h>
#include <linux/loop.h>
#include <memory>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace vernisel::test {

namespace {

// Folders in the order they were mounted. Entries are added only after a mount succeeds, so
// UnmountAll can take them off from the back.
std::vector<std::string>& Mounts() {
    static std::vector<std::string> mounts;
    return mounts;
}

// FUSE daemons this process started, ended after their mounts are undone.
std::vector<std::unique_ptr<ChildProcess>>& Daemons() {
    static std::vector<std::unique_ptr<ChildProcess>> daemons;
    return daemons;
}

// The error number is a parameter so that a caller can save errno before a cleanup call such as
// close overwrites it.
std::string Why(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

// Runs once per process; later calls return at once. The flag is set only after both steps
// succeed, so a failed attempt is tried again. unshare moves only the calling thread, so mounts
// must be made and used from that thread or from children it starts later.
SkipReason EnterPrivateMountNamespace() {
    static bool entered = false;
    if (entered)
        return {};
    if (::unshare(CLONE_NEWNS) != 0)
        return Why("unshare(CLONE_NEWNS) needs CAP_SYS_ADMIN", errno);
    // Without this our mounts would travel back to the namespace we came from.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return Why("making / private in the new mount namespace", errno);
    entered = true;
    return {};
}

// The capability sets of the calling thread (version 3: two 32-bit halves).
struct Capabilities {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    std::array<__user_cap_data_struct, 2> data{};
};

bool GetCapabilities(Capabilities& caps) {
    return ::syscall(SYS_capget, &caps.header, caps.data.data()) == 0;
}

bool SetCapabilities(Capabilities& caps) {
    return ::syscall(SYS_capset, &caps.header, caps.data.data()) == 0;
}

// Both capability numbers are below 32, so their bits lie in data[0]: 1 and 2 give the mask 0b110.
constexpr std::uint32_t kDacBits = (1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH);

void OnWatchdog(int) {
    // A signal handler may use only async-signal-safe calls, hence write and _exit in place of
    // streams and exit. The length leaves out the closing null byte.
    static const char message[] = "\nwatchdog: the test hung and was ended\n";
    (void)!::write(STDERR_FILENO, message, sizeof message - 1);
    ::_exit(124);
}

} // namespace

SkipReason MountTmpfs(const std::string& dir, const std::string& options) {
    if (SkipReason reason = EnterPrivateMountNamespace(); !reason.empty())
        return reason;
    if (::mount("vernisel-test", dir.c_str(), "tmpfs", 0, options.c_str()) != 0)
        return Why(("mounting a tmpfs with " + options).c_str(), errno);
    Mounts().push_back(dir);
    return {};
}

// Needs a tmpfs already mounted on dir. It changes that mount in place, so nothing is added to the
// list.
SkipReason RemountTmpfs(const std::string& dir, const std::string& options) {
    if (::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT, options.c_str()) != 0)
        return Why(("remounting the tmpfs with " + options).c_str(), errno);
    return {};
}

SkipReason MakeReadOnly(const std::string& dir) {
    if (SkipReason reason = EnterPrivateMountNamespace(); !reason.empty())
        return reason;
    if (::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return Why("bind-mounting the folder on itself", errno);
    // Recorded before the remount, so that the bind mount is still undone if making it read-only
    // fails.
    Mounts().push_back(dir);
    // A bind mount takes its read-only flag only from a remount.
    if (::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        return Why("remounting the bind mount read-only", errno);
    return {};
}

// Newest first, so a mount inside another comes off before its parent. MNT_DETACH takes a mount
// out of the tree even while files on it are open. Both lists end empty, so a second call does
// nothing.
void UnmountAll() {
    auto& mounts = Mounts();
    while (!mounts.empty()) {
        ::umount2(mounts.back().c_str(), MNT_DETACH);
        mounts.pop_back();
    }
    for (const auto& daemon : Daemons()) {
        daemon->Signal(SIGTERM);
        daemon->Wait();
    }
    Daemons().clear();
}

SkipReason DropDacCapabilities() {
    Capabilities caps;
    if (!GetCapabilities(caps))
        return Why("capget", errno);
    // Only the effective set loses the bits. They stay in the permitted set, from which
    // RestoreDacCapabilities can raise them again.
    caps.data[0].effective &= ~kDacBits;
    if (!SetCapabilities(caps))
        return Why("capset", errno);
    return {};
}

void RestoreDacCapabilities() {
    Capabilities caps;
    if (!GetCapabilities(caps))
        return;
    // The kernel refuses effective bits that are not permitted, so the mask is cut down to the
    // permitted ones. A process that never had them keeps its set unchanged.
    caps.data[0].effective |= caps.data[0].permitted & kDacBits;
    SetCapabilities(caps);
}

// Writes 64 KiB chunks until a write fails or returns 0, and leaves the file in place to hold the
// space. Short writes count too: with room for 100 KiB, 65536 and then 36864 bytes may go in,
// giving 102400. Returns 0 if the file cannot be opened.
std::uint64_t FillDisk(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return 0;
    static const std::string chunk(std::size_t{64} << 10, 'F');
    std::uint64_t total = 0;
    for (;;) {
        const ssize_t n = ::write(fd, chunk.data(), chunk.size());
        if (n <= 0)
            break;
        total += static_cast<std::uint64_t>(n);
    }
    ::close(fd);
    return total;
}

std::uint64_t FreeBytes(const std::string& path) {
    struct statvfs fs {};
    if (::statvfs(path.c_str(), &fs) != 0)
        return 0;
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize: 256 blocks of
    // 4096 bytes give 1048576. The cast keeps the product in 64 bits.
    return static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
}

// A process has a single alarm, so a second Watchdog replaces the time limit of the first.
Watchdog::Watchdog(unsigned seconds) {
    std::signal(SIGALRM, OnWatchdog);
    ::alarm(seconds);
}

// The alarm is cancelled before the default handler returns, because the default action of SIGALRM
// ends the process.
Watchdog::~Watchdog() {
    ::alarm(0);
    std::signal(SIGALRM, SIG_DFL);
}

DriverProcess::DriverProcess(const std::vector<std::string>& args,
                             const std::vector<std::string>& env, bool shim)
    : ChildProcess(
          [&] {
              // The base class is built before the constructor body runs, so the argument list is
              // put together in place, with the driver's path first.
              std::vector<std::string> argv{VERNISEL_BUILDER_DRIVER};
              argv.insert(argv.end(), args.begin(), args.end());
              return argv;
          }(),
          {.env = env, .preload = shim ? FaultShimPreload() : std::string()}) {}

DriverRun RunDriver(const std::vector<std::string>& args, const std::vector<std::string>& env,
                    bool shim) {
    DriverProcess driver(args, env, shim);
    DriverRun run;
    if (!driver.StartError().empty()) {
        run.output = driver.StartError();
        return run;
    }
    // Output is read to its end before waiting, since a child stuck writing to a full pipe would
    // never exit.
    run.output = driver.ReadRest();
    const int status = driver.Wait();
    run.exitCode = status >= 0 ? status : -1;
    return run;
}

int RunProgram(const std::vector<std::string>& argv) {
    const int status = RunProcess(argv, {.out = Output::Discard, .err = Output::Discard}).status;
    return status >= 0 ? status : -1;
}

SkipReason MakeExt4Image(const std::string& image, std::uint64_t bytes) {
    return MakeDiskImage(image, bytes, "ext4");
}

SkipReason MakeDiskImage(const std::string& image, std::uint64_t bytes, const std::string& type) {
    const int fd = ::open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return Why("creating the disk image", errno);
    // ftruncate sets the size without writing data, so a large image takes up little real space
    // until it is filled.
    const bool sized = ::ftruncate(fd, static_cast<off_t>(bytes)) == 0;
    ::close(fd);
    if (!sized)
        return Why("sizing the disk image", errno);
    // -F (ext4): the image is a plain file, not a block device.
    const std::string mkfs = "mkfs." + type;
    const int status =
        type == "ext4" ? RunProgram({mkfs, "-q", "-F", image}) : RunProgram({mkfs, "-q", image});
    // A negative status is reported as a missing tool, a positive one as its exit code. For btrfs
    // the texts are "mkfs.btrfs (btrfs-progs) is not installed" and "mkfs.btrfs failed with exit
    // code 1".
    if (status != 0)
        return status < 0 ? mkfs + " (" + (type == "ext4" ? "e2fsprogs" : type + "-progs") +
                                ") is not installed"
                          : mkfs + " failed with exit code " + std::to_string(status);
    return {};
}

SkipReason MountExt4Image(const std::string& image, const std::string& dir,
                          const std::string& options) {
    return MountDiskImage(image, dir, "ext4", options);
}

SkipReason MountDiskImage(const std::string& image, const std::string& dir, const std::string& type,
                          const std::string& options) {
    if (SkipReason reason = EnterPrivateMountNamespace(); !reason.empty())
        return reason;
    const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    if (control < 0)
        return Why("opening /dev/loop-control (no loop device support)", errno);
    const int file = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
    if (file < 0) {
        ::close(control);
        return Why("opening the disk image", errno);
    }
    // This text stands only if all 20 attempts lose the race for a device; every other way out of
    // the loop replaces it.
    SkipReason reason = "no free loop device";
    // Another process may take the free device between the question and the claim.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // Returns the number of a free device but does not reserve it. The claim is made by
        // LOOP_CONFIGURE below.
        const int number = ::ioctl(control, LOOP_CTL_GET_FREE);
        if (number < 0) {
            reason = Why("asking for a free loop device", errno);
            break;
        }
        const std::string device = "/dev/loop" + std::to_string(number);
        const int loop = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
        if (loop < 0) {
            reason = Why(("opening " + device).c_str(), errno);
            break;
        }
        loop_config config{};
        config.fd = static_cast<__u32>(file);
        // Released by the kernel once the file system on it is unmounted.
        config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
        if (::ioctl(loop, LOOP_CONFIGURE, &config) != 0) {
            const int error = errno;
            ::close(loop);
            // EBUSY means that the device was taken in the meantime, so a new number is asked for.
            // Other errors would not go away by retrying.
            if (error == EBUSY)
                continue;
            reason = Why(("attaching the image to " + device).c_str(), error);
            break;
        }
        const bool mounted =
            ::mount(device.c_str(), dir.c_str(), type.c_str(), 0, options.c_str()) == 0;
        // Saved before close can change it. After a successful mount the file system keeps the
        // device in use; after a failed one, this close lets autoclear free it.
        const int error = errno;
        ::close(loop);
        reason = mounted ? "" : Why(("mounting " + device + " as " + type).c_str(), error);
        if (mounted)
            Mounts().push_back(dir);
        break;
    }
    ::close(file);
    ::close(control);
    return reason;
}

SkipReason MountFuseView(const std::string& dir, const std::string& view) {
    if (SkipReason reason = EnterPrivateMountNamespace(); !reason.empty())
        return reason;
    if (::access("/dev/fuse", R_OK | W_OK) != 0)
        return Why("opening /dev/fuse (no FUSE here)", errno);
    // In the foreground, as a child of this process, so that it ends with the test.
    auto daemon =
        std::make_unique<ChildProcess>(std::vector<std::string>{"bindfs", "-f", dir, view},
                                       ProcessOptions{.out = Output::Discard});
    if (!daemon->StartError().empty())
        return daemon->StartError() + " (Debian package bindfs)";
    constexpr long kFuseMagic = 0x65735546;
    // bindfs mounts some time after it starts, so the view is polled: 12000 waits of 10 ms make
    // two minutes. A successful statfs is not enough, as the plain folder answers too, so the file
    // system type must match.
    for (int wait = 0; wait < 12000; ++wait) {
        struct statfs fs {};
        if (::statfs(view.c_str(), &fs) == 0 && fs.f_type == kFuseMagic) {
            // The list keeps the daemon alive after this function returns, until UnmountAll ends
            // it.
            Daemons().push_back(std::move(daemon));
            Mounts().push_back(view);
            return {};
        }
        if (daemon->Ended())
            return "bindfs could not mount the view (exit code " + std::to_string(daemon->Wait()) +
                   ")";
        ::usleep(10000);
    }
    daemon->Signal(SIGTERM);
    return "bindfs did not mount the view within two minutes";
}

// Flushes the whole file system that holds path, not just that file. If path cannot be opened,
// nothing is done.
void SyncFileSystem(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
}

// Repeatable, random-looking content: the name is hashed into a seed, and each xorshift step gives
// one byte from its low bits. The same name always gives the same sequence, so a 10-byte photo
// equals the start of a 100-byte one.
std::string Photo(const std::string& name, std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t x = 2166136261U;
    for (const char c : name)
        x = (x ^ static_cast<unsigned char>(c)) * 16777619U;
    for (auto& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<char>(x);
    }
    return bytes;
}

std::string StartPageBytes(const std::string& count, bool pictures) {
    std::string bytes;
    // Every line ends in CRLF, the last one included, so the result can be compared byte for byte.
    for (const auto& line : BuildStartPage(count, pictures))
        bytes += EncodeWindows1251(line) + "\r\n";
    return bytes;
}

std::string PageBytes(std::int32_t k, std::int32_t n) {
    const PageLinks links = LinksOf(k, n);
    return BuildImagePage(k, links.left, links.right) + "\r\n";
}

std::string Difference(const std::string& got, const std::string& want) {
    if (got == want)
        return "whole";
    // Passing both ends stops the search at the shorter string. Got "abc" for "abcd" reads "3 of 4
    // bytes, the first difference at byte 3", counted from zero.
    const auto mismatch = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
    return std::to_string(got.size()) + " of " + std::to_string(want.size()) +
           " bytes, the first difference at byte " + std::to_string(mismatch.first - got.begin());
}

// lstat does not follow a symbolic link, so a link gives its own number. A file replaced by a
// rename shows a new number, while one rewritten in place keeps it. 0 means the lookup failed.
std::uint64_t InodeOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return 0;
    return st.st_ino;
}

// Capabilities and mounts belong to the process, not to the test object, so without this they
// would carry over into the next test.
FaultTest::~FaultTest() {
    RestoreDacCapabilities();
    UnmountAll();
}

// Missing parent folders are created too, and an existing folder is no error. Other failures
// throw.
std::string FaultTest::Folder(const std::string& relative) const {
    const std::string path = At(relative);
    std::filesystem::create_directories(path);
    return path;
}

} // namespace vernisel::test
