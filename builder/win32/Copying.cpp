// Copying file contents on Windows: read and written in large pieces.
#include "builder/FileSystemParts.h"
#include "builder/win32/Win32.h"

#include <algorithm>

namespace vernisel::fs {

using win32::Handle;
using win32::LastFailure;

const std::size_t Copier::kBufferSize = std::size_t{1} << 20;

Copier::Copier() = default;
Copier::~Copier() = default;

// Windows reads a file through one cache on this machine, and a watch of one file's
// writes would be a watch of its whole folder: nothing is watched here.
void Copier::Watch(const File&) {}

bool Copier::Written() {
    return false;
}

File OpenUncached(const File&) {
    return File();
}

CopyResult Copier::Copy(const File& in, const File& out, std::uint64_t size,
                        WorkObserver& observer) {
    // There is no copy between two open files inside the system; the size given only
    // matters where it has one. A file is read to its end whatever it said.
    static_cast<void>(size);
    method_ = Method::ReadWrite;
    return ReadWrite(in, out, observer);
}

Status CopyStart(const File& from, const File& to, std::uint64_t bytes) {
    return CopyThroughMemory(from, to, 0, bytes);
}

} // namespace vernisel::fs
