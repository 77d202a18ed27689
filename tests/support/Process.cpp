/*
 * Starts a child with posix_spawn and follows it through its pipes until it is reaped. The
 * constructor prepares environment, program path and redirections; a failure is kept as text
 * instead of thrown. Reading moves output into pending_ and errors_, and a descriptor becomes -1
 * once its stream has ended. Ended and Wait share status_ and reaped_, so that the child is
 * collected once and its pid is not used afterwards.
 */
#include "support/Process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace vernisel::test {

namespace {

// The pointers lead into the strings themselves, so the vector must outlive them unchanged. The
// closing null marks the end of the array for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// This process's environment without LD_PRELOAD, with the options' additions.
std::vector<std::string> ChildEnvironment(const ProcessOptions& options) {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0)
            environment.emplace_back(*e);
    }
    for (const std::string& entry : options.env) {
        // The name keeps its "=", so that "A=1" replaces an inherited "A=0" but leaves "AB=0"
        // alone.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        std::erase_if(environment, [&](const std::string& e) { return e.starts_with(name); });
        environment.push_back(entry);
    }
    if (!options.preload.empty())
        environment.push_back("LD_PRELOAD=" + options.preload);
    return environment;
}

// The program file: a bare name through the search path, else the system folders.
std::string Locate(const std::string& program) {
    if (program.find('/') != std::string::npos)
        return program;
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    path += ":/usr/sbin:/sbin";
    // The last folder ends at path.size(), which puts begin one past it and stops the loop. With
    // nothing found the bare name is returned, and posix_spawn then looks for it in the working
    // folder only.
    for (std::size_t begin = 0; begin <= path.size();) {
        const std::size_t end = std::min(path.find(':', begin), path.size());
        const std::string folder = path.substr(begin, end - begin);
        if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0)
            return folder + "/" + program;
        begin = end + 1;
    }
    return program;
}

// Appends what one read of fd gives to text; false (and fd closed) at its end.
bool ReadSome(int& fd, std::string& text) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // A read error other than an interruption counts as the end too.
        if (n <= 0) {
            ::close(fd);
            fd = -1;
            return false;
        }
        text.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
}

} // namespace

ChildProcess::ChildProcess(std::vector<std::string> argv, ProcessOptions options) {
    std::vector<std::string> environment = ChildEnvironment(options);
    argv.at(0) = Locate(argv.at(0));
    std::vector<char*> argvPtrs = Pointers(argv);
    std::vector<char*> envPtrs = Pointers(environment);

    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    // Close-on-exec keeps the original pipe ends out of the child; the copies that dup2 makes on 1
    // and 2 stay open there.
    if ((options.out == Output::Pipe && ::pipe2(outPipe, O_CLOEXEC) != 0) ||
        (options.err == Output::Pipe && ::pipe2(errPipe, O_CLOEXEC) != 0)) {
        startError_ = std::string("pipe2: ") + std::strerror(errno);
        for (const int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
            if (fd >= 0)
                ::close(fd);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const auto route = [&](Output output, const int(&pipe)[2], int target) {
        if (output == Output::Pipe)
            posix_spawn_file_actions_adddup2(&actions, pipe[1], target);
        else if (output == Output::Discard)
            posix_spawn_file_actions_addopen(&actions, target, "/dev/null", O_WRONLY, 0);
    };
    route(options.out, outPipe, STDOUT_FILENO);
    route(options.err, errPipe, STDERR_FILENO);
    if (!options.cwd.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
    const int spawned =
        posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, argvPtrs.data(), envPtrs.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write ends, or its reads would never see the end of the output.
    for (const int fd : {outPipe[1], errPipe[1]})
        if (fd >= 0)
            ::close(fd);
    out_ = outPipe[0];
    err_ = errPipe[0];
    if (spawned != 0) {
        // After a failed spawn pid_ holds no usable value; -1 makes Signal, Wait and the
        // destructor leave it alone.
        pid_ = -1;
        startError_ = "starting " + argv[0] + ": " + std::strerror(spawned);
    }
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        Wait();
    }
    for (const int fd : {out_, err_})
        if (fd >= 0)
            ::close(fd);
}

bool ChildProcess::ReadLine(std::string& line) {
    for (;;) {
        const auto newline = pending_.find('\n');
        if (newline != std::string::npos) {
            line = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            return true;
        }
        // Text after the last newline still counts as a line: "a\nb" gives "a", then "b", then
        // false.
        if (out_ < 0 || !ReadSome(out_, pending_)) {
            if (pending_.empty())
                return false;
            line = std::exchange(pending_, {});
            return true;
        }
    }
}

std::string ChildProcess::ReadRest() {
    while (out_ >= 0 || err_ >= 0) {
        // poll ignores a negative descriptor, so a stream that has ended or was never piped needs
        // no special case.
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Any event leads to a read, since a hang-up may come without POLLIN and only the read
        // finds the end.
        if (out_ >= 0 && fds[0].revents != 0)
            ReadSome(out_, pending_);
        if (err_ >= 0 && fds[1].revents != 0)
            ReadSome(err_, errors_);
    }
    return std::exchange(pending_, {});
}

void ChildProcess::Signal(int signal) {
    // Once reaped, the pid may belong to another process, so it gets no signal.
    if (pid_ > 0 && !reaped_)
        ::kill(pid_, signal);
}

bool ChildProcess::Ended() {
    if (pid_ <= 0 || reaped_)
        return true;
    // WNOHANG gives 0 while the child runs; when it has ended, status_ is kept for a later Wait.
    if (::waitpid(pid_, &status_, WNOHANG) == pid_)
        reaped_ = true;
    return reaped_;
}

int ChildProcess::Wait() {
    if (pid_ <= 0)
        return -1;
    if (!reaped_) {
        while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
    }
    // Exit code 3 gives 3; death by SIGKILL, signal 9, gives -9.
    if (WIFEXITED(status_))
        return WEXITSTATUS(status_);
    return WIFSIGNALED(status_) ? -WTERMSIG(status_) : -1;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
    ChildProcess child(argv, options);
    ProcessResult result;
    if (!child.StartError().empty()) {
        result.err = child.StartError();
        return result;
    }
    // Output is drained before waiting: a child blocked on a full pipe would never end.
    result.out = child.ReadRest();
    result.err = child.Errors();
    result.status = child.Wait();
    return result;
}

} // namespace vernisel::test
