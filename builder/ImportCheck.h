#pragma once

#include "builder/NameList.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What is looked at before an import copies its first file: mistakes in the folders
// chosen, a destination that takes no file, and an album that was made from other files
// than those now in the source folder, which an import would extend wrongly (it numbers
// files by their place in the list and never replaces an image already there).
namespace vernisel {

// What a copy keeps of its source: the size and the modification time.
struct SourceLook {
    std::uint64_t size = 0;
    std::int64_t modified = 0; // nanoseconds since 1970-01-01 UTC
    bool plain = false;        // a plain file that could be looked at; else size and time are 0
};

// Each listed file of source, in list order, looked at by name without being opened
// (a link followed). Gives up and returns nothing once stop, when given, answers true
// (asked every few hundred files).
std::vector<SourceLook> LookAtSources(const std::string& source, const NameList& files,
                                      const std::function<bool()>& stop = {});

// Why an import does not start.
enum class ImportRefusal {
    None,
    NoFiles,                  // the source folder has no file to import
    SameFolder,               // source and destination are one folder
    DestinationInSourceAlbum, // the destination is the source's wwws folder or lies in it
    SourceInDestinationAlbum, // the source is the destination's wwws folder or lies in it
    CannotWrite,              // no file can be made in the destination
    AlbumMismatch,            // numbers of the album there hold other files than the list's
    ForeignLink,              // a symbolic link of another user on the way to the images folder
};

// Why no file can be made in the destination.
enum class WriteProblem {
    NoAccess, // not allowed
    ReadOnly, // a read-only medium or file system
    Other,    // another failure (an I/O error, ...)
};

// The numbers of an album whose image is not the file now at their place in the list.
struct AlbumMismatch {
    std::uint64_t numbers = 0; // how many; 0 when every image matches
    std::uint64_t first = 0;   // the smallest of them
    std::string image;         // the path of its image, D/wwws/images/k.jpg
    std::string listed;        // the name now at that place; empty when the list is shorter
};

// The answer of the checks before an import.
struct ImportCheck {
    ImportRefusal refusal = ImportRefusal::None;
    // The folder the refusal is about: the source (NoFiles, SameFolder), the other
    // side's wwws folder (…InSourceAlbum, …InDestinationAlbum), the folder that takes no
    // file (CannotWrite: the destination, its wwws or its images folder, whichever the
    // import writes into first), the destination (AlbumMismatch), the link that is not
    // followed (ForeignLink).
    std::string folder;
    WriteProblem writeProblem = WriteProblem::Other; // for CannotWrite
    AlbumMismatch mismatch;                          // for AlbumMismatch
    bool ok() const { return refusal == ImportRefusal::None; }
};

// The checks on the folders, cheapest first: a source with files, two folders that are
// not one and do not lie in each other's album folder, and a destination where a file
// can be made (made unseen and removed at once; a full disk is left to the room check),
// reached through no symbolic link of another user (fs::OpenFolderToWrite). Creates
// nothing.
ImportCheck CheckImportFolders(const std::string& source, const std::string& dest,
                               const NameList& files);

// Whether each image already in dest's album is the file now at its place in files, by
// what its copy kept: the same size and the same modification time, as finely as the
// album's disk keeps times (TimeResolution). Reads no file: one look at each image
// there, and looks holds the sources (LookAtSources) in list order. An image numbered
// beyond the list is a mismatch too. Files added after the last of the list leave the
// album matching.
AlbumMismatch FindAlbumMismatch(const std::string& dest, const NameList& files,
                                const std::vector<SourceLook>& looks);

// The way out of an album that no longer matches its source: a new folder beside
// folder (the chosen destination), named as folder with " (2)", " (3)", … after it,
// the first name not taken. Empty for a root, which has nothing beside it. Makes
// nothing.
std::string FreeFolderBeside(const std::string& folder);
// Makes the folder FreeFolderBeside names; its path, or empty when it cannot be made.
std::string MakeFolderBeside(const std::string& folder);

// Whether an image's modification time is its source's as a disk that keeps times to
// resolution nanoseconds keeps it (cut or rounded to it). An image time of whole seconds
// beside a source time with a fraction is taken as kept by a disk that counts seconds
// (ext3, ext4 with small inodes), so it may differ by less than a second.
bool SameCopyTime(std::int64_t image, std::int64_t source, std::int64_t resolution);

} // namespace vernisel
