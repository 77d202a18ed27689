/*
 * Walks a tree depth first into a sorted map, so the order in which the disk lists entries cannot
 * make equal trees differ.
 */
#include "support/Snapshot.h"

#include "support/TestSupport.h"

#include <filesystem>

namespace vernisel::test {

namespace {

void Record(const std::filesystem::path& root, const std::filesystem::path& path,
            std::map<std::string, std::string>& out) {
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        const std::string relative = entry.path().lexically_relative(root).generic_string();
        // Asked first because is_directory() follows links and would have a linked folder walked
        // as well.
        if (entry.is_symlink()) {
            out[relative] = "-> " + std::filesystem::read_symlink(entry.path()).string();
        } else if (entry.is_directory()) {
            out[relative + "/"] = "";
            // root stays the same at every depth: b inside a is keyed "a/b".
            Record(root, entry.path(), out);
        } else if (entry.is_regular_file()) {
            out[relative] = ReadFile(entry.path().string());
        } else {
            out[relative] = "(special)";
        }
    }
}

} // namespace

std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> out;
    Record(folder, folder, out);
    return out;
}

} // namespace vernisel::test
