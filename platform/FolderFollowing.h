#pragma once

// How a folder list keeps to the folder chosen in it while other programs change the
// disk, the same for every back end: each back end only tells when its system saw a
// change and answers what is on the disk now (FolderLookup).

#include "platform/ControlRules.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vernisel {

// Who a folder is, through any rename: its device (volume) and its number on it
// (inode, file index).
struct FolderIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    bool operator==(const FolderIdentity&) const = default;
};

// What a folder list asks its system about the disk.
struct FolderLookup {
    // The identity of the folder at a path; nothing when no folder is there.
    std::function<std::optional<FolderIdentity>(const std::string& folder)> identityOf;
    // The names of a folder's subfolders.
    std::function<std::vector<std::string>(const std::string& folder)> subfolders;
};

// The chosen folder of a folder list, known by its path and by the identities of the
// folders from the root down to it. Renamed, or a folder above it renamed, at any
// level, it is found under its new name. Gone, it is not replaced by the folder above
// it: it keeps its last path and is missing until a folder is there again.
class FollowedFolder {
public:
    explicit FollowedFolder(PathStyle style) : style_(style) {}

    // Chooses a folder, as FolderChain writes it, and notes who each folder on its path
    // is now; the folder is no longer missing.
    void Choose(std::string folder, const FolderLookup& lookup);
    // Chooses a folder the user or the program asked for, as Choose does, but only where a
    // folder is: a file, or a path where nothing is, leaves the choice as it was. True
    // when the choice changed (another folder, or the chosen one no longer missing): the
    // list then tells its owner.
    bool ChooseIfThere(std::string folder, const FolderLookup& lookup);
    const std::string& Path() const { return path_; }
    bool Missing() const { return missing_; }
    // The folders whose changes the list must hear of: each folder of the path, from
    // the root down to the chosen one, as a rename or removal at any level takes the
    // chosen folder with it.
    std::vector<std::string> Watched() const { return FolderChain(path_, style_); }

    enum class Step {
        Refresh, // the same folder: its subfolders afresh, with the highlight kept
        Move,    // choose `folder` (renamed, another folder in its place, or back)
        Vanish,  // it has just gone: now Missing(), shown as missing
        Wait,    // still missing: nothing to do
    };
    struct Followed {
        Step step;
        std::string folder; // for Move: the folder to choose
    };
    // What the list does after its system saw a change on one of the Watched()
    // folders. On Vanish the folder becomes missing; on Move the list chooses the folder
    // given, which notes its identities afresh.
    Followed Follow(const FolderLookup& lookup);

private:
    // Where the chosen folder is now; empty when it is gone.
    std::string Relocate(const FolderLookup& lookup) const;

    PathStyle style_;
    std::string path_;
    // The identities of the folders of FolderChain(path_), an empty identity where one
    // could not be read.
    std::vector<FolderIdentity> identities_;
    bool missing_ = false;
};

} // namespace vernisel
