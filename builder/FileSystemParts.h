#pragma once

#include "builder/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// What the implementations of FileSystem.h share, whatever the system (the statuses
// and texts defined in FileSystemParts.cpp, which calls no system; the copy through
// memory in FileSystem.cpp), and what each of them gives to the shared parts.
namespace vernisel::fs {

// One of the system's error codes and what it means to the builder.
struct ErrorMeaning {
    int code;
    ErrorKind kind;
};

// The status for the system's error code, by the system's table of meanings: a code
// not in the table is Failed, and so is 0 (a call that failed without saying why).
Status StatusOf(int code, std::span<const ErrorMeaning> meanings);

// The text of an error the builder made up itself, with no system code to explain it.
std::string OwnMessage(ErrorKind kind);

// How many bytes a copy moves between two questions whether to stop.
inline constexpr std::size_t kCopySlice = std::size_t{8} << 20;

// Reads at most size bytes at the file's position; got is 0 at its end. Interrupted
// calls are repeated. Defined beside each system's other reads.
Status ReadSome(const File& file, char* into, std::size_t size, std::size_t& got);

// Copies the bytes of from between the offsets at and end to to's position, through
// memory.
Status CopyThroughMemory(const File& from, const File& to, std::uint64_t at, std::uint64_t end);

} // namespace vernisel::fs
