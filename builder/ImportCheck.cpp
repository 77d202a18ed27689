#include "builder/ImportCheck.h"

#include "builder/Decimal.h"
#include "builder/FileSystem.h"
#include "builder/ImageImport.h"
#include "builder/Paths.h"

#include <algorithm>
#include <utility>

namespace vernisel {

namespace {

constexpr std::int64_t kSecond = 1'000'000'000;

std::int64_t Nanoseconds(const fs::Timestamp& time) {
    return time.seconds * kSecond + time.nanoseconds;
}

// The same folder, by the folder itself: another path to it (a link, a bind mount)
// counts. Where either cannot be looked at, by the paths.
bool SameFolder(const std::string& a, const std::string& b) {
    const fs::Folder first = fs::OpenFolder(a);
    const fs::Folder second = fs::OpenFolder(b);
    fs::FileState one;
    fs::FileState other;
    if (first && second && fs::StateOf(first.file(), one) && fs::StateOf(second.file(), other))
        return one.id == other.id;
    return a == b;
}

// The folder above path, or path itself for a root ("/", "C:\", a bare name).
std::string Parent(const std::string& path) {
    const std::size_t cut = fs::LastSeparator(path);
    if (cut == std::string::npos)
        return path;
    // A root keeps its separator.
    if (cut == 0 || path[cut - 1] == ':')
        return path.substr(0, cut + 1);
    return path.substr(0, cut);
}

// Whether folder inner is outer or lies below it, outer found by the folder itself.
bool Within(const std::string& inner, const std::string& outer) {
    const fs::Folder outerDir = fs::OpenFolder(outer);
    fs::FileState outerState;
    if (!outerDir || !fs::StateOf(outerDir.file(), outerState))
        return false;
    for (std::string path = inner;;) {
        const fs::Folder dir = fs::OpenFolder(path);
        fs::FileState state;
        if (dir && fs::StateOf(dir.file(), state) && state.id == outerState.id)
            return true;
        std::string parent = Parent(path);
        if (parent == path)
            return false;
        path = std::move(parent);
    }
}

WriteProblem ProblemOf(const fs::Status& status) {
    switch (status.kind()) {
    case fs::ErrorKind::NoAccess:
        return WriteProblem::NoAccess;
    case fs::ErrorKind::ReadOnly:
        return WriteProblem::ReadOnly;
    default:
        return WriteProblem::Other;
    }
}

} // namespace

std::vector<SourceLook> LookAtSources(const std::string& source, const NameList& files,
                                      const std::function<bool()>& stop) {
    std::vector<SourceLook> looks(files.size());
    // By name in the source folder, as the import opens them.
    const fs::Folder sourceDir = fs::OpenFolder(SourcePath(source, ""));
    for (std::size_t i = 0; sourceDir && i < files.size(); ++i) {
        if (stop && i % 256 == 0 && stop())
            return {};
        fs::Timestamp modified;
        SourceLook& look = looks[i];
        look.plain = fs::LookAtPlainFile(sourceDir, std::string(files[i]), look.size, modified);
        look.modified = look.plain ? Nanoseconds(modified) : 0;
        if (!look.plain)
            look.size = 0;
    }
    return looks;
}

bool SameCopyTime(std::int64_t image, std::int64_t source, std::int64_t resolution) {
    const auto fraction = [](std::int64_t t) { return ((t % kSecond) + kSecond) % kSecond; };
    std::int64_t within = std::max<std::int64_t>(resolution, 1);
    if (fraction(image) == 0 && fraction(source) != 0)
        within = std::max(within, kSecond);
    const std::int64_t apart = image > source ? image - source : source - image;
    return apart < within;
}

ImportCheck CheckImportFolders(const std::string& source, const std::string& dest,
                               const NameList& files) {
    ImportCheck check;
    const auto refuse = [&check](ImportRefusal refusal, std::string folder) {
        check.refusal = refusal;
        check.folder = std::move(folder);
        return check;
    };
    if (files.empty())
        return refuse(ImportRefusal::NoFiles, source);
    if (SameFolder(source, dest))
        return refuse(ImportRefusal::SameFolder, source);
    const std::string sourceAlbum = JoinPath(source, "wwws");
    if (Within(dest, sourceAlbum))
        return refuse(ImportRefusal::DestinationInSourceAlbum, sourceAlbum);
    const std::string destAlbum = JoinPath(dest, "wwws");
    if (Within(source, destAlbum))
        return refuse(ImportRefusal::SourceInDestinationAlbum, destAlbum);

    // The first folder the import writes into: the images folder where it is there,
    // else the one it is made in.
    for (const std::string& folder : {JoinPath(destAlbum, "images"), destAlbum, dest}) {
        fs::Status opened;
        std::string link;
        const fs::Folder dir = fs::OpenFolderToWrite(folder, opened, link);
        if (opened.kind() == fs::ErrorKind::ForeignLink)
            return refuse(ImportRefusal::ForeignLink, link);
        if (!dir)
            continue;
        const fs::Status probe = fs::ProbeWrite(dir);
        // A full disk, or a process out of descriptors, may still take the next file:
        // the room check and the import say what they find.
        if (probe || probe.kind() == fs::ErrorKind::DiskFull ||
            probe.kind() == fs::ErrorKind::TooManyOpen)
            break;
        check.writeProblem = ProblemOf(probe);
        return refuse(ImportRefusal::CannotWrite, folder);
    }
    return check;
}

AlbumMismatch FindAlbumMismatch(const std::string& dest, const NameList& files,
                                const std::vector<SourceLook>& looks) {
    AlbumMismatch mismatch;
    const std::string imagesFolder = ImagesFolderPath(dest);
    const fs::Folder imagesDir = fs::OpenFolder(imagesFolder);
    if (!imagesDir)
        return mismatch;
    // The numbers that have an image, a bit each: a name k.jpg is the one way the
    // import writes number k, so the name is made again from the number. Images
    // numbered beyond the list are all mismatches: only how many and the smallest count.
    const std::size_t listed = std::min(files.size(), looks.size());
    std::vector<bool> there(listed, false);
    std::uint64_t beyond = 0;
    std::uint64_t firstBeyond = 0;
    fs::ListNames(imagesDir, [&](std::string_view name) {
        const std::uint64_t k = ImageNumber(name);
        if (k >= 1 && k <= listed) {
            there[k - 1] = true;
        } else if (k > listed) {
            ++beyond;
            firstBeyond = beyond == 1 ? k : std::min(firstBeyond, k);
        }
    });
    const std::int64_t resolution = fs::TimeResolution(imagesDir);
    const auto found = [&](std::uint64_t k) {
        if (mismatch.numbers++ == 0) {
            mismatch.first = k;
            mismatch.image =
                JoinPath(imagesFolder, std::string(Decimal(static_cast<std::int64_t>(k))) + ".jpg");
            mismatch.listed = k <= files.size() ? std::string(files[k - 1]) : std::string();
        }
    };
    std::string name;
    for (std::uint64_t k = 1; k <= listed; ++k) {
        if (!there[k - 1])
            continue;
        const SourceLook& source = looks[k - 1];
        bool same = false;
        if (source.plain) {
            name.assign(Decimal(static_cast<std::int64_t>(k))).append(".jpg");
            std::uint64_t size = 0;
            fs::Timestamp modified;
            same = fs::LookAtPlainFile(imagesDir, name, size, modified) && size == source.size &&
                   SameCopyTime(Nanoseconds(modified), source.modified, resolution);
        }
        if (!same)
            found(k);
    }
    if (beyond != 0) {
        found(firstBeyond);
        mismatch.numbers += beyond - 1;
    }
    return mismatch;
}

std::string FreeFolderBeside(const std::string& folder) {
    const std::string parent = Parent(folder);
    const std::size_t cut = fs::LastSeparator(folder);
    if (parent == folder || cut == std::string::npos || cut + 1 >= folder.size())
        return {};
    const std::string name = folder.substr(cut + 1);
    const fs::Folder parentDir = fs::OpenFolder(parent);
    if (!parentDir)
        return {};
    for (int n = 2; n < 10000; ++n) {
        const std::string candidate = name + " (" + std::to_string(n) + ")";
        if (!fs::Exists(parentDir, candidate))
            return JoinPath(parent, candidate);
    }
    return {};
}

std::string MakeFolderBeside(const std::string& folder) {
    const std::string path = FreeFolderBeside(folder);
    if (path.empty() || !fs::MakeFolder(path))
        return {};
    return path;
}

} // namespace vernisel
