// Copying file contents on Windows: read and written in large pieces.
#include "builder/win32/Win32.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vernisel::fs {

using win32::Handle;
using win32::LastFailure;

namespace {

constexpr std::size_t kSlice = std::size_t{8} << 20;

} // namespace

const std::size_t Copier::kBufferSize = std::size_t{1} << 20;

Copier::Copier() = default;
Copier::~Copier() = default;

CopyResult Copier::Copy(const File& in, const File& out, std::uint64_t size,
                        WorkObserver& observer) {
    // There is no copy between two open files inside the system; the size given only
    // matters where it has one. A file is read to its end whatever it said.
    static_cast<void>(size);
    method_ = Method::ReadWrite;
    return ReadWrite(in, out, observer);
}

CopyResult Copier::ReadWrite(const File& in, const File& out, WorkObserver& observer) {
    if (!buffer_)
        buffer_ = std::make_unique<char[]>(kBufferSize);
    std::uint64_t done = 0;
    for (std::size_t sinceCheck = 0;;) {
        if (sinceCheck >= kSlice) {
            if (observer.StopRequested())
                return {CopyResult::End::Stopped, {}, false, done};
            sinceCheck = 0;
        }
        DWORD n = 0;
        if (!::ReadFile(Handle(in), buffer_.get(), static_cast<DWORD>(kBufferSize), &n, nullptr))
            return {CopyResult::End::Failed, LastFailure(), true, done};
        if (n == 0)
            return {CopyResult::End::Done, {}, false, done};
        if (const Status written = WriteAll(out, {buffer_.get(), n}); !written)
            return {CopyResult::End::Failed, written, false, done};
        done += n;
        sinceCheck += n;
        observer.Copied(n);
    }
}

Status CopyStart(const File& from, const File& to, std::uint64_t bytes) {
    std::vector<char> buffer(
        static_cast<std::size_t>(std::min<std::uint64_t>(bytes, Copier::kBufferSize)));
    for (std::uint64_t at = 0; at < bytes;) {
        const auto chunk =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), bytes - at));
        if (Status read = ReadAt(from, at, buffer.data(), chunk); !read)
            return read;
        if (Status written = WriteAll(to, {buffer.data(), chunk}); !written)
            return written;
        at += chunk;
    }
    return {};
}

} // namespace vernisel::fs
