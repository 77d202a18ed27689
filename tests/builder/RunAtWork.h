#pragma once

#include <stdexcept>
#include <string>

#ifdef _WIN32
#include "support/TestSupport.h"

#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace vernisel::test {

// Holds a hidden temporary file as a run of the builder at work holds its own: on
// POSIX systems locked with flock, on Windows open without delete sharing.
class HeldByARunAtWork {
public:
    explicit HeldByARunAtWork(const std::string& path) {
#ifdef _WIN32
        handle_ =
            ::CreateFileW(FsPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_EXISTING, 0, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE)
            throw std::runtime_error("cannot open " + path);
#else
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0)
            throw std::runtime_error("cannot lock " + path);
#endif
    }
    ~HeldByARunAtWork() {
#ifdef _WIN32
        ::CloseHandle(handle_);
#else
        ::close(fd_);
#endif
    }
    HeldByARunAtWork(const HeldByARunAtWork&) = delete;
    HeldByARunAtWork& operator=(const HeldByARunAtWork&) = delete;

private:
#ifdef _WIN32
    HANDLE handle_;
#else
    int fd_;
#endif
};

} // namespace vernisel::test
