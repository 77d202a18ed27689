#include "builder/FileSystem.h"

#include "builder/FileSystemParts.h"

#include <algorithm>
#include <cstring>
#include <vector>

// The parts of the file-system layer that are the same on every system and built on
// each system's calls: stale temporaries, the write probe and the copy through
// memory. The plain helpers the systems' files call are in FileSystemParts.cpp.
namespace vernisel::fs {

void RemoveStaleTemporaries(const Folder& folder) {
    std::vector<std::string> temporaries;
    ListNames(folder, [&](std::string_view name) {
        if (IsTemporaryName(name))
            temporaries.emplace_back(name);
    });
    for (const std::string& name : temporaries)
        RemoveIfStale(folder, name);
}

Status ProbeWrite(const Folder& folder) {
    FileMaker maker(folder);
    Unpublished probe;
    const Status made = maker.Create(probe);
    if (made)
        maker.Discard(probe);
    return made;
}

CopyResult Copier::ReadWrite(const File& in, const File& out, WorkObserver& observer) {
    if (!buffer_)
        buffer_ = std::make_unique<char[]>(kBufferSize);
    std::uint64_t done = 0;
    for (std::size_t sinceCheck = 0;;) {
        if (sinceCheck >= kCopySlice) {
            if (observer.StopRequested())
                return {CopyResult::End::Stopped, {}, false, done};
            sinceCheck = 0;
        }
        std::size_t n = 0;
        if (const Status read = ReadSome(in, buffer_.get(), kBufferSize, n); !read)
            return {CopyResult::End::Failed, read, true, done};
        if (n == 0)
            return {CopyResult::End::Done, {}, false, done};
        if (const Status written = WriteAll(out, {buffer_.get(), n}); !written)
            return {CopyResult::End::Failed, written, false, done};
        done += n;
        sinceCheck += n;
        observer.Copied(n);
    }
}

Status CopyThroughMemory(const File& from, const File& to, std::uint64_t at, std::uint64_t end) {
    if (at >= end)
        return {};
    std::vector<char> buffer(
        static_cast<std::size_t>(std::min<std::uint64_t>(end - at, Copier::kBufferSize)));
    while (at < end) {
        const auto chunk =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), end - at));
        if (Status read = ReadAt(from, at, buffer.data(), chunk); !read)
            return read;
        if (Status written = WriteAll(to, {buffer.data(), chunk}); !written)
            return written;
        at += chunk;
    }
    return {};
}

// Compared from the end back to the start, against the direction of the copy: a
// writer going through the file front to back (or back to front) while the copy was
// made has, by the time the comparison meets it, changed parts that the copy holds
// in their earlier version.
Status Copier::Same(const File& in, const File& out, std::uint64_t bytes) {
    if (!buffer_)
        buffer_ = std::make_unique<char[]>(kBufferSize);
    if (!second_)
        second_ = std::make_unique<char[]>(kBufferSize);
    for (std::uint64_t end = bytes; end > 0;) {
        const auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(kBufferSize, end));
        const std::uint64_t at = end - chunk;
        // A file that ends early differs (ReadAt: Changed).
        if (Status read = ReadAt(in, at, buffer_.get(), chunk); !read)
            return read;
        if (Status read = ReadAt(out, at, second_.get(), chunk); !read)
            return read;
        if (std::memcmp(buffer_.get(), second_.get(), chunk) != 0)
            return Status(ErrorKind::Changed, 0);
        end = at;
    }
    return {};
}

} // namespace vernisel::fs
