#include "builder/FileSystem.h"

#include "builder/TemporaryNames.h"

#include <array>
#include <charconv>
#include <random>
#include <utility>
#include <vector>

// The parts of the file-system layer that are the same on every system.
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

File::File(File&& other) noexcept : handle_(std::exchange(other.handle_, kNone)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Reset();
        handle_ = std::exchange(other.handle_, kNone);
    }
    return *this;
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

void RemoveStaleTemporaries(const Folder& folder) {
    std::vector<std::string> temporaries;
    ListNames(folder, [&](std::string_view name) {
        if (IsTemporaryName(name))
            temporaries.emplace_back(name);
    });
    for (const std::string& name : temporaries)
        RemoveIfStale(folder, name);
}

} // namespace vernisel::fs
