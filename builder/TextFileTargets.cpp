#include "builder/TextFileTargets.h"

#include "builder/Errors.h"

#include <cstring>

namespace vernisel::detail {

namespace {

using Kind = fs::Existing::Kind;

void Split(const std::string& path, std::string& folder, std::string& name) {
    const std::size_t slash = fs::LastSeparator(path);
    folder.assign(path, 0, slash == std::string::npos ? 0 : slash + 1);
    name.assign(path, slash == std::string::npos ? 0 : slash + 1);
}

} // namespace

Folder* Folders::Open(const std::string& path) {
    for (const auto& folder : folders_) {
        if (folder->path == path)
            return folder.get();
    }
    fs::Folder open = fs::OpenFolder(path.empty() ? "." : path);
    if (!open)
        return nullptr;
    auto folder = std::make_unique<Folder>(path, std::move(open));
    // One listing tells which names are there; leftovers are rare, and only then is the
    // folder listed again to remove them.
    bool leftovers = false;
    folder->listed = fs::ListNames(folder->open, [&](std::string_view name) {
        folder->names.push_back(std::hash<std::string_view>{}(name));
        leftovers = leftovers || fs::IsTemporaryName(name);
    });
    if (!folder->listed)
        folder->names.clear();
    std::sort(folder->names.begin(), folder->names.end());
    if (leftovers || !folder->listed)
        fs::RemoveStaleTemporaries(folder->open);
    folders_.push_back(std::move(folder));
    return folders_.back().get();
}

void Folders::SyncNames() {
    for (const auto& folder : folders_) {
        const std::string path = std::exchange(folder->named, {});
        const auto found = std::exchange(folder->found, {});
        // A folder that may only be searched cannot be synced: its names reach the
        // disk with the file system's next commit.
        const fs::Status synced = fs::SyncFolder(folder->open);
        if (!synced && synced.kind() != fs::ErrorKind::Unsupported) {
            if (!path.empty())
                throw CreateFileError(path);
            if (!found.empty())
                throw CreateFileError(found.front().second);
        }
        for (const auto& [name, foundPath] : found) {
            if (const fs::Status durable = fs::SyncName(folder->open, name); !durable)
                throw CreateFileError(foundPath, TooManyOpen(durable));
        }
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
        std::string file, folder;
        if (!fs::FollowLink(path, file))
            return false;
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
