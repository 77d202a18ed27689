#include "builder/TextFileTargets.h"

#include "builder/Errors.h"

#include <cstring>
#include <new>

namespace vernisel::detail {

namespace {

using Kind = fs::Existing::Kind;

// The files found right are made durable through their names this many at a time.
constexpr std::size_t kFoundAtOnce = 1024;

void Split(const std::string& path, std::string& folder, std::string& name) {
    const std::size_t slash = fs::LastSeparator(path);
    folder.assign(path, 0, slash == std::string::npos ? 0 : slash + 1);
    name.assign(path, slash == std::string::npos ? 0 : slash + 1);
}

} // namespace

void NameFilter::Add(std::string_view name) {
    if (!words_) {
        words_.reset(static_cast<std::uint64_t*>(std::calloc(kBits / 64, sizeof(std::uint64_t))));
        if (!words_)
            throw std::bad_alloc();
    }
    const std::uint64_t hash = std::hash<std::string_view>{}(name);
    for (int i = 0; i < kProbes; ++i) {
        const std::uint64_t bit = Bit(hash, i);
        words_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
}

bool NameFilter::MayHold(std::string_view name) const {
    if (!words_)
        return false;
    const std::uint64_t hash = std::hash<std::string_view>{}(name);
    for (int i = 0; i < kProbes; ++i) {
        const std::uint64_t bit = Bit(hash, i);
        if ((words_[bit / 64] & (std::uint64_t{1} << (bit % 64))) == 0)
            return false;
    }
    return true;
}

void Folder::Found(const std::string& name, const std::string& formed) {
    if (firstFound.empty())
        firstFound = formed;
    foundNames.push_back(name);
    foundPaths.push_back(formed);
    if (foundNames.size() >= kFoundAtOnce)
        SyncFoundNames();
}

void Folder::SyncFoundNames() {
    const std::vector<fs::Status> durable = fs::SyncNames(open, foundNames);
    for (std::size_t i = 0; i < durable.size(); ++i) {
        if (!durable[i])
            throw CreateFileError(foundPaths[i], ReasonOf(durable[i]));
    }
    foundNames.clear();
    foundPaths.clear();
}

Folder* Folders::Open(const std::string& path) {
    for (const auto& folder : folders_) {
        if (folder->path == path)
            return folder.get();
    }
    fs::Status error;
    std::string link;
    fs::Folder open = fs::OpenFolderToWrite(path.empty() ? "." : path, error, link);
    if (error.kind() == fs::ErrorKind::ForeignLink)
        throw ForeignLinkError(link);
    if (!open)
        return nullptr;
    auto folder = std::make_unique<Folder>(path, std::move(open));
    // One listing tells which names are there; leftovers are rare, and only then is the
    // folder listed again to remove them.
    bool leftovers = false;
    folder->listed = fs::ListNames(folder->open, [&](std::string_view name) {
        folder->names.Add(name);
        leftovers = leftovers || fs::IsTemporaryName(name);
    });
    if (leftovers || !folder->listed)
        fs::RemoveStaleTemporaries(folder->open);
    folders_.push_back(std::move(folder));
    return folders_.back().get();
}

void Folders::SyncNames() {
    for (const auto& folder : folders_) {
        const std::string path = std::exchange(folder->named, {});
        const std::string found = std::exchange(folder->firstFound, {});
        // A folder that may only be searched cannot be synced: its names reach the
        // disk with the file system's next commit.
        const fs::Status synced = fs::SyncFolder(folder->open);
        if (!synced && synced.kind() != fs::ErrorKind::Unsupported) {
            folder->foundNames.clear();
            folder->foundPaths.clear();
            if (!path.empty())
                throw CreateFileError(path);
            if (!found.empty())
                throw CreateFileError(found);
        }
        folder->SyncFoundNames();
    }
}

bool Place(Folders& folders, const std::string& path, Target& target) {
    std::string folder;
    Split(path, folder, target.name);
    target.folder = folders.Open(folder);
    return target.folder != nullptr;
}

bool LookUp(Folders& folders, const std::string& path, Target& target) {
    if (!Place(folders, path, target))
        return false;
    if (target.folder->MayHold(target.name))
        target.existing = fs::LookAt(target.folder->open, target.name);
    else
        target.existing = fs::Existing(); // absent when the folder was listed
    return true;
}

bool Locate(Folders& folders, const std::string& path, Target& target, bool looked) {
    if (!looked && !LookUp(folders, path, target))
        return false;
    if (target.existing.kind == Kind::Link) {
        std::string file, folder, foreign;
        if (!fs::FollowLink(path, file, foreign)) {
            if (!foreign.empty())
                throw ForeignLinkError(foreign);
            return false;
        }
        Split(file, folder, target.name);
        target.folder = folders.Open(folder);
        if (!target.folder)
            return false;
        target.existing = fs::LookAt(target.folder->open, target.name);
    }
    switch (target.existing.kind) {
    case Kind::Absent:
        return true;
    case Kind::File:
    case Kind::Other:
        // A read-only file stays as it is, even when it holds the right bytes: the
        // user is told, as for any other file that cannot be written.
        return target.existing.writable;
    case Kind::Link:   // a link that changed while it was followed
    case Kind::Folder: // never replaced by a file
    case Kind::Unknown:
        break;
    }
    return false;
}

bool Holds(const fs::Existing& existing, const std::string* earlier, std::string_view bytes,
           std::string& buffer) {
    if (existing.kind != Kind::File || existing.size != bytes.size())
        return false;
    if (earlier)
        return *earlier == bytes;
    if (!existing.file)
        return false;
    buffer.resize(bytes.size());
    return fs::ReadAt(existing.file, 0, buffer.data(), buffer.size()) &&
           std::memcmp(buffer.data(), bytes.data(), bytes.size()) == 0;
}

bool FolderRefusesNewFiles(const fs::Status& error, const fs::Existing& existing) {
    return error.kind() == fs::ErrorKind::NoAccess && existing.kind == Kind::File;
}

bool Name(Folder& folder, fs::Unpublished& file, const std::string& name, bool replaces) {
    if (!replaces) {
        const fs::Status published = folder.maker.Publish(file, name);
        // Taken: another run wrote it meanwhile, and it is replaced like an earlier file.
        if (published.kind() != fs::ErrorKind::Exists)
            return published.ok();
    }
    return fs::PublishReplacing(folder.open, file, name).ok();
}

} // namespace vernisel::detail
