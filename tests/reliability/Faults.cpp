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
#include <fstream>
#include <linux/capability.h>
#include <linux/loop.h>
#include <sched.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace vernisel::test {

namespace {

std::vector<std::string>& Mounts() {
    static std::vector<std::string> mounts;
    return mounts;
}

// FUSE daemons this process started, ended after their mounts are undone.
std::vector<pid_t>& Daemons() {
    static std::vector<pid_t> daemons;
    return daemons;
}

std::string Why(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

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

constexpr std::uint32_t kDacBits = (1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH);

void OnWatchdog(int) {
    static const char message[] = "\nwatchdog: the test hung and was ended\n";
    (void)!::write(STDERR_FILENO, message, sizeof message - 1);
    ::_exit(124);
}

// The sanitizer runtime this process was linked with, if any: a preloaded library
// must follow it, or the runtime refuses to start.
std::string SanitizerRuntime() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const auto slash = line.find('/');
        if (slash != std::string::npos && line.find("libasan.so", slash) != std::string::npos)
            return line.substr(slash);
    }
    return {};
}

void Record(const std::filesystem::path& root, const std::filesystem::path& path,
            std::map<std::string, std::string>& out) {
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        const std::string relative = entry.path().lexically_relative(root).string();
        if (entry.is_symlink()) {
            out[relative] = "-> " + std::filesystem::read_symlink(entry.path()).string();
        } else if (entry.is_directory()) {
            out[relative + "/"] = "";
            Record(root, entry.path(), out);
        } else if (entry.is_regular_file()) {
            out[relative] = ReadFile(entry.path().string());
        } else {
            out[relative] = "(special)";
        }
    }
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
    Mounts().push_back(dir);
    // A bind mount takes its read-only flag only from a remount.
    if (::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        return Why("remounting the bind mount read-only", errno);
    return {};
}

void UnmountAll() {
    auto& mounts = Mounts();
    while (!mounts.empty()) {
        ::umount2(mounts.back().c_str(), MNT_DETACH);
        mounts.pop_back();
    }
    for (const pid_t daemon : Daemons()) {
        ::kill(daemon, SIGTERM);
        int status = 0;
        while (::waitpid(daemon, &status, 0) < 0 && errno == EINTR) {
        }
    }
    Daemons().clear();
}

SkipReason DropDacCapabilities() {
    Capabilities caps;
    if (!GetCapabilities(caps))
        return Why("capget", errno);
    caps.data[0].effective &= ~kDacBits;
    if (!SetCapabilities(caps))
        return Why("capset", errno);
    return {};
}

void RestoreDacCapabilities() {
    Capabilities caps;
    if (!GetCapabilities(caps))
        return;
    caps.data[0].effective |= caps.data[0].permitted & kDacBits;
    SetCapabilities(caps);
}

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
    return static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
}

Watchdog::Watchdog(unsigned seconds) {
    std::signal(SIGALRM, OnWatchdog);
    ::alarm(seconds);
}

Watchdog::~Watchdog() {
    ::alarm(0);
    std::signal(SIGALRM, SIG_DFL);
}

namespace {

// This process's environment without LD_PRELOAD, with env added and the shim (after
// the sanitizer runtime) preloaded when asked.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& env, bool shim) {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0)
            environment.emplace_back(*e);
    }
    environment.insert(environment.end(), env.begin(), env.end());
    if (shim) {
        const std::string runtime = SanitizerRuntime();
        environment.push_back("LD_PRELOAD=" + (runtime.empty() ? "" : runtime + ":") +
                              VERNISEL_FAILSHIM);
    }
    return environment;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

DriverProcess::DriverProcess(const std::vector<std::string>& args,
                             const std::vector<std::string>& env, bool shim) {
    std::vector<std::string> environment = ChildEnvironment(env, shim);
    std::vector<std::string> argv{VERNISEL_BUILDER_DRIVER};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argvPtrs = Pointers(argv);
    std::vector<char*> envPtrs = Pointers(environment);

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        startError_ = Why("pipe2", errno);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    const int spawned =
        posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, argvPtrs.data(), envPtrs.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        pid_ = -1;
        startError_ = Why("posix_spawn", spawned);
        return;
    }
    output_ = pipeFds[0];
}

DriverProcess::~DriverProcess() {
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        Wait();
    }
    if (output_ >= 0)
        ::close(output_);
}

bool DriverProcess::ReadLine(std::string& line) {
    for (;;) {
        const auto newline = pending_.find('\n');
        if (newline != std::string::npos) {
            line = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            return true;
        }
        if (output_ < 0)
            return false;
        char buffer[4096];
        const ssize_t n = ::read(output_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(output_);
            output_ = -1;
            if (pending_.empty())
                return false;
            line = std::exchange(pending_, {});
            return true;
        }
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

std::string DriverProcess::ReadRest() {
    std::string rest = std::exchange(pending_, {});
    char buffer[4096];
    while (output_ >= 0) {
        const ssize_t n = ::read(output_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(output_);
            output_ = -1;
            break;
        }
        rest.append(buffer, static_cast<std::size_t>(n));
    }
    return rest;
}

void DriverProcess::Signal(int signal) {
    if (pid_ > 0 && !reaped_)
        ::kill(pid_, signal);
}

bool DriverProcess::Ended() {
    if (pid_ <= 0 || reaped_)
        return true;
    if (::waitpid(pid_, &status_, WNOHANG) == pid_)
        reaped_ = true;
    return reaped_;
}

int DriverProcess::Wait() {
    if (pid_ <= 0)
        return -1;
    if (!reaped_) {
        while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
    }
    if (WIFEXITED(status_))
        return WEXITSTATUS(status_);
    return WIFSIGNALED(status_) ? -WTERMSIG(status_) : -1;
}

DriverRun RunDriver(const std::vector<std::string>& args, const std::vector<std::string>& env,
                    bool shim) {
    DriverProcess driver(args, env, shim);
    DriverRun run;
    if (!driver.StartError().empty()) {
        run.output = driver.StartError();
        return run;
    }
    run.output = driver.ReadRest();
    const int status = driver.Wait();
    run.exitCode = status >= 0 ? status : -1;
    return run;
}

int RunProgram(const std::vector<std::string>& argv) {
    std::vector<std::string> args = argv;
    std::string program = args.at(0);
    for (const char* folder : {"/usr/sbin/", "/sbin/"}) {
        if (program.find('/') == std::string::npos &&
            ::access((folder + program).c_str(), X_OK) == 0) {
            program = folder + program;
            break;
        }
    }
    std::vector<char*> argvPtrs = Pointers(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned =
        posix_spawnp(&pid, program.c_str(), &actions, nullptr, argvPtrs.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

SkipReason MakeExt4Image(const std::string& image, std::uint64_t bytes) {
    const int fd = ::open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return Why("creating the disk image", errno);
    const bool sized = ::ftruncate(fd, static_cast<off_t>(bytes)) == 0;
    ::close(fd);
    if (!sized)
        return Why("sizing the disk image", errno);
    // -F: the image is a plain file, not a block device.
    const int status = RunProgram({"mkfs.ext4", "-q", "-F", image});
    if (status != 0)
        return status < 0 ? "mkfs.ext4 (e2fsprogs) is not installed"
                          : "mkfs.ext4 failed with exit code " + std::to_string(status);
    return {};
}

SkipReason MountExt4Image(const std::string& image, const std::string& dir,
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
    SkipReason reason = "no free loop device";
    // Another process may take the free device between the question and the claim.
    for (int attempt = 0; attempt < 20; ++attempt) {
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
            if (error == EBUSY)
                continue;
            reason = Why(("attaching the image to " + device).c_str(), error);
            break;
        }
        const bool mounted = ::mount(device.c_str(), dir.c_str(), "ext4", 0, options.c_str()) == 0;
        const int error = errno;
        ::close(loop);
        reason = mounted ? "" : Why(("mounting " + device + " as ext4").c_str(), error);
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
    std::vector<std::string> args = {"bindfs", "-f", dir, view};
    std::vector<char*> argvPtrs = Pointers(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "bindfs", &actions, nullptr, argvPtrs.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return Why("starting bindfs (Debian package bindfs)", spawned);
    constexpr long kFuseMagic = 0x65735546;
    for (int wait = 0; wait < 1000; ++wait) {
        struct statfs fs {};
        if (::statfs(view.c_str(), &fs) == 0 && fs.f_type == kFuseMagic) {
            Daemons().push_back(pid);
            Mounts().push_back(view);
            return {};
        }
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return "bindfs could not mount the view (exit code " +
                   std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
        ::usleep(10000);
    }
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    return "bindfs did not mount the view within ten seconds";
}

void SyncFileSystem(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
}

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
    const auto mismatch = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
    return std::to_string(got.size()) + " of " + std::to_string(want.size()) +
           " bytes, the first difference at byte " + std::to_string(mismatch.first - got.begin());
}

std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> out;
    Record(folder, folder, out);
    return out;
}

std::uint64_t InodeOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return 0;
    return st.st_ino;
}

FaultTest::~FaultTest() {
    RestoreDacCapabilities();
    UnmountAll();
}

std::string FaultTest::Folder(const std::string& relative) const {
    const std::string path = At(relative);
    std::filesystem::create_directories(path);
    return path;
}

} // namespace vernisel::test
