#pragma once

// Another program run by a test: started with posix_spawn, its output read through
// pipes, ended by a signal when the test wants. POSIX only.

#include <string>
#include <vector>

namespace vernisel::test {

// Where a child's standard output or error goes.
enum class Output {
    Inherit, // this process's own
    Pipe,    // a pipe the test reads
    Discard, // /dev/null
};

struct ProcessOptions {
    // Added to this process's environment ("NAME=value"); a later one wins.
    std::vector<std::string> env{};
    // LD_PRELOAD for the child (see support/FaultShim.h); this process's own LD_PRELOAD
    // is never passed on.
    std::string preload{};
    // The child's working folder; empty: this process's.
    std::string cwd{};
    Output out = Output::Pipe;
    Output err = Output::Inherit;
};

// A running child. A program named without a "/" is looked for on the search path,
// then in /usr/sbin and /sbin. A child still running when the object goes is killed
// and reaped.
class ChildProcess {
public:
    explicit ChildProcess(std::vector<std::string> argv, ProcessOptions options = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Empty when the child started, otherwise why not.
    const std::string& StartError() const { return startError_; }
    // The next line of its standard output without the newline; false at its end.
    bool ReadLine(std::string& line);
    // Its standard output from here to the end (and, when piped, its standard error,
    // read meanwhile so that neither pipe can fill up).
    std::string ReadRest();
    // Its standard error read so far; whole once ReadRest has returned.
    const std::string& Errors() const { return errors_; }
    void Signal(int signal);
    // True once it has ended (then Wait() returns at once).
    bool Ended();
    // Waits for the end: the exit code, or minus the signal that ended it; -1 when it
    // never started.
    int Wait();

private:
    int pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string pending_;
    std::string errors_;
    std::string startError_;
    bool reaped_ = false;
    int status_ = 0;
};

// A whole run: exit code (minus the signal that ended it, -1 when it did not start),
// standard output and, when piped, standard error.
struct ProcessResult {
    int status = -1;
    std::string out;
    std::string err;
};
ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

} // namespace vernisel::test
