#pragma once

#include "builder/NameList.h"
#include "builder/Progress.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vernisel {

// Why a listed file got no image.
enum class CopyFailure {
    Unreadable,       // the source cannot be opened or read, or is not a plain file
    Vanished,         // the source is gone since the folder was listed
    Changed,          // the source kept changing while it was copied
    DiskFull,         // no room left on the collection's disk
    NoRoomForName,    // the image could not be created in the images folder
    NoImagesFolder,   // the images folder could not be made or opened
    TooManyOpenFiles, // this process or the system has no descriptor left
    WriteFailed,      // any other failure to write the copy
};

// A listed file that got no image: its name, the number it would have had and why.
struct ImportProblem {
    std::string name;
    std::int32_t number = 0;
    CopyFailure reason = CopyFailure::Unreadable;
};

// What an import did. Numbers that already had an image are skipped, not failed.
struct ImportReport {
    std::uint64_t copied = 0;
    std::uint64_t skipped = 0;
    std::vector<ImportProblem> failed;
    bool cancelled = false; // stopped on request before the end of the list
};

// What an import of files from source into dest would copy, against the room on the
// collection's disk, for a check before the copying starts.
struct ImportRoom {
    std::uint64_t toCopy = 0; // bytes of the listed files whose number has no image yet
    std::uint64_t free = 0;   // bytes free on the disk the images will go to
    bool known = false;       // whether the free space could be found
    // False only when it is known that the copies will not all fit.
    bool Fits() const { return !known || toCopy <= free; }
};

// Measures ImportRoom without writing anything, from the sizes of the listed files in
// list order (a file that cannot be looked at counts 0) and the free space of the
// images folder, or of the nearest folder above it that exists. The file system's
// blocks are not counted, so a disk that is all but full can still run out a little
// early.
ImportRoom MeasureImportRoom(const std::string& dest, const std::vector<std::uint64_t>& sizes);

// The collection number an entry of the images folder is the image of, or 0 when its
// name is not k.jpg as the import writes it.
std::uint64_t ImageNumber(std::string_view name);

// Creates D/wwws/ and D/wwws/images/ and copies S/L[i] byte for byte to
// D/wwws/images/(i+1).jpg, in list order. Raises nothing: a folder that cannot be
// created, a source that cannot be read or a copy that fails leaves that number
// without an image, is noted in the report, and the import goes on.
// A number that already has an image is skipped without its source being opened, and
// an existing image is never touched, not even by another run filling the same
// collection at the same time. Each copy is written into a file without a name, has
// the source's modification and access time, and gets its name k.jpg only once its
// data is on the disk; a source that changes while it is copied is copied again, and
// when it keeps changing its number stays empty. When ImportImages returns, every
// image it made is durable: after a crash or a power cut an image is whole or absent,
// never in part. Temporary files that a killed run left are removed.
// The observer, when given, hears of every file and may stop the import between
// files; a copy under way is finished or removed, never left in part.
ImportReport ImportImages(const std::string& source, const std::string& dest, const NameList& files,
                          WorkObserver* observer = nullptr);

} // namespace vernisel
