#include "Faults.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/capability.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vernisel::test {

namespace {

std::vector<std::string>& Mounts() {
    static std::vector<std::string> mounts;
    return mounts;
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

DriverRun RunDriver(const std::vector<std::string>& args, const std::vector<std::string>& env,
                    bool shim) {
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

    std::vector<std::string> argv{VERNISEL_BUILDER_DRIVER};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argvPtrs;
    for (auto& a : argv)
        argvPtrs.push_back(a.data());
    argvPtrs.push_back(nullptr);
    std::vector<char*> envPtrs;
    for (auto& e : environment)
        envPtrs.push_back(e.data());
    envPtrs.push_back(nullptr);

    DriverRun run;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, argvPtrs.data(), envPtrs.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        run.output = Why("posix_spawn", spawned);
        return run;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        run.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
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
