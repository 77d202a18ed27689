#pragma once

#include "builder/FileSystem.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Where a text file goes, for the batch and the streaming writer alike: the folders
// written to, each opened once, the folder and name a path stands for, and what stands
// there now (see TextFileWriter.h for the rules these serve).
namespace vernisel::detail {

// Whether a failure was for want of a descriptor.
inline bool TooManyOpen(const fs::Status& error) {
    return error.kind() == fs::ErrorKind::TooManyOpen;
}

// A folder that text files are written to, opened once for all of them.
struct Folder {
    Folder(std::string p, fs::Folder f) : path(std::move(p)), open(std::move(f)), maker(open) {}
    std::string path; // as formed, up to and with its last "/"; empty for the current one
    fs::Folder open;
    fs::FileMaker maker;
    // The first file (its path as formed) that got its name here since the folder was
    // last synced; empty when none did.
    std::string named;
    // The files found right here since then, by name and by path as formed: a killed run
    // may have named them just before it ended, and where the folder's sync may not reach
    // the disk, each name is made durable through its file.
    std::vector<std::pair<std::string, std::string>> found;
    // The hashes of the names the folder held when it was opened, sorted; listed is false
    // when it could not be listed. A name whose hash is missing was not there, so the
    // writer need not ask the file system about it (a lookup that fails costs about as
    // much as writing a small file). Equal hashes only cost that lookup.
    std::vector<std::size_t> names;
    bool listed = false;

    bool MayHold(std::string_view name) const {
        return !listed ||
               std::binary_search(names.begin(), names.end(), std::hash<std::string_view>{}(name));
    }
};

// The folders one writer writes to: usually one, more when symlinks lead elsewhere.
// When a folder is opened, the hidden temporary files that killed runs left there are
// removed.
class Folders {
public:
    // The folder at path (as formed, up to and with its last "/"), opened the first time
    // it is asked for; nullptr when it cannot be opened.
    Folder* Open(const std::string& path);

    // Makes the names in every folder durable, even where this run named nothing: a
    // killed run may have named the files that this one found right and left alone.
    // Throws CreateFileError for the first file named or found in a folder that could not
    // be synced, or for a file found whose name could not be made durable.
    void SyncNames();

private:
    std::vector<std::unique_ptr<Folder>> folders_;
};

// Where a text file goes: the folder and name its path stands for, a symlink there
// followed to the file it leads to, and what stands there now.
struct Target {
    Folder* folder = nullptr;
    std::string name;
    fs::Existing existing;
};

// Finds the folder of path and the name in it; false when the folder cannot be opened.
bool Place(Folders& folders, const std::string& path, Target& target);

// Finds the folder of path and looks at what stands at the name there, without following
// a symlink; false when the folder cannot be opened.
bool LookUp(Folders& folders, const std::string& path, Target& target);

// False when no file may be written at path: its folder is missing or cannot be
// opened, a folder stands there, or a file that may not be written. With looked set,
// target already holds what LookUp found.
bool Locate(Folders& folders, const std::string& path, Target& target, bool looked = false);

// Whether the file there already holds exactly bytes: its size first, then the bytes,
// those read ahead (earlier) where they were.
bool Holds(const fs::Existing& existing, const std::string* earlier, std::string_view bytes,
           std::string& buffer);

// Whether making a file failed because the folder takes no new file (rather than for
// a full disk or a read-only medium), so that a file that may be written is written in
// place.
bool FolderRefusesNewFiles(const fs::Status& error, const fs::Existing& existing);

// Gives a finished, durable file its name: never over a file that appeared meanwhile
// unless a file stood there before and is meant to be replaced.
bool Name(Folder& folder, fs::Unpublished& file, const std::string& name, bool replaces);

} // namespace vernisel::detail
