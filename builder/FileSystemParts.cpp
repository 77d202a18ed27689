// The plain parts of the file-system layer that every system's files call: the
// temporary names, what an unchanged file is, and the statuses and their own texts.
// They call nothing of a system.
#include "builder/FileSystemParts.h"

#include "builder/TemporaryNames.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <random>

namespace vernisel::fs {

namespace {

// Hidden temporary files: ".vernisel-<random hex>.tmp".
constexpr std::string_view kTempPrefix = ".vernisel-";
constexpr std::string_view kTempSuffix = ".tmp";

} // namespace

std::string RandomTemporaryName() {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    std::array<char, 16> hex{};
    const auto r = std::to_chars(hex.data(), hex.data() + hex.size(), random(), 16);
    std::string name(kTempPrefix);
    return name.append(hex.data(), r.ptr).append(kTempSuffix);
}

bool Unchanged(const FileState& before, const FileState& after) {
    return before.id == after.id && before.size == after.size &&
           before.modified == after.modified && before.changed == after.changed;
}

bool IsTemporaryName(std::string_view name) {
    return name.size() > kTempPrefix.size() + kTempSuffix.size() &&
           name.substr(0, kTempPrefix.size()) == kTempPrefix &&
           name.substr(name.size() - kTempSuffix.size()) == kTempSuffix;
}

Status StatusOf(int code, std::span<const ErrorMeaning> meanings) {
    if (code == 0)
        return Status(ErrorKind::Failed, 0);
    const auto meaning = std::find_if(meanings.begin(), meanings.end(),
                                      [&](const ErrorMeaning& m) { return m.code == code; });
    return Status(meaning != meanings.end() ? meaning->kind : ErrorKind::Failed, code);
}

std::string OwnMessage(ErrorKind kind) {
    switch (kind) {
    case ErrorKind::None:
        return "Success";
    case ErrorKind::NotAFile:
        return "Not a regular file";
    case ErrorKind::Changed:
        return "File changed while it was read";
    default:
        return "Failed";
    }
}

} // namespace vernisel::fs
