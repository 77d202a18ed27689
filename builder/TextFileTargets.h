#pragma once

#include "builder/Errors.h"
#include "builder/FileSystem.h"

#include <cstdint>
#include <cstdlib>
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

// The reason a file's error carries for a failure.
inline CreateFileReason ReasonOf(const fs::Status& error) {
    return TooManyOpen(error) ? CreateFileReason::TooManyOpenFiles : CreateFileReason::Unstated;
}

// The names a folder held when it was opened, kept as a filter of fixed size (a Bloom
// filter): a name it says is missing was not there, one it says may be there is looked
// up. Its memory is the same however many names the folder holds; with very many, more
// of the names that are not there cost a lookup.
class NameFilter {
public:
    void Add(std::string_view name);
    bool MayHold(std::string_view name) const;

private:
    static constexpr std::size_t kBits = std::size_t{1} << 22; // 512 KiB
    static constexpr int kProbes = 4;
    // The bit of the name's probe i.
    static std::uint64_t Bit(std::uint64_t hash, int i) {
        return (hash + static_cast<std::uint64_t>(i) * ((hash >> 32) | 1)) & (kBits - 1);
    }
    struct Free {
        void operator()(std::uint64_t* words) const { std::free(words); }
    };
    // Made at the first name; calloc leaves the pages no name touches unmade.
    std::unique_ptr<std::uint64_t[], Free> words_;
};

// A folder that text files are written to, opened once for all of them.
struct Folder {
    Folder(std::string p, fs::Folder f) : path(std::move(p)), open(std::move(f)), maker(open) {}
    std::string path; // as formed, up to and with its last "/"; empty for the current one
    fs::Folder open;
    fs::FileMaker maker;
    // The first file (its path as formed) that got its name here since the folder was
    // last synced; empty when none did.
    std::string named;
    // The first file (its path as formed) found right here since then: a killed run may
    // have named it just before it ended.
    std::string firstFound;
    // The files found right here whose names are not yet made durable through their
    // files, by name and, for the error, by path as formed: where the folder's sync may
    // not reach the disk, each name is. A few at a time, so that a run over many files
    // found right holds no list of them all.
    std::vector<std::string> foundNames;
    std::vector<std::string> foundPaths;
    // The names the folder held when it was opened; listed is false when it could not be
    // listed. A name the filter says was not there need not be looked up (a lookup that
    // fails costs about as much as writing a small file).
    NameFilter names;
    bool listed = false;

    bool MayHold(std::string_view name) const { return !listed || names.MayHold(name); }

    // Notes a file found right at name; throws CreateFileError when names noted so far
    // could not be made durable through their files.
    void Found(const std::string& name, const std::string& formed);
    // Makes the names noted as found durable through their files, where that is needed.
    // Throws CreateFileError for the first that could not be.
    void SyncFoundNames();
};

// The folders one writer writes to: usually one, more when symlinks lead elsewhere.
// When a folder is opened, the hidden temporary files that killed runs left there are
// removed.
class Folders {
public:
    // The folder at path (as formed, up to and with its last "/"), opened the first time
    // it is asked for; nullptr when it cannot be opened. Throws ForeignLinkError for a
    // symbolic link of another user on the way (fs::OpenFolderToWrite).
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

// Gives a finished, durable file its name. A name that was free is taken without
// replacing; a file that appeared under it meanwhile (another run wrote it) is replaced
// like an earlier file, as is the file that stood there before and is meant to be.
bool Name(Folder& folder, fs::Unpublished& file, const std::string& name, bool replaces);

} // namespace vernisel::detail
