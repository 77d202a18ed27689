// What stands where a text file is to be written on POSIX systems, and taking over
// what guarded it: owner, group, permission bits.
#include "builder/posix/Posix.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vernisel::fs {

using posix::Adopt;
using posix::Fd;
using posix::LastFailure;

namespace {

// What Existing::access holds here.
enum AccessPart { kMode, kOwner, kGroup };

bool InGroup(gid_t group) {
    if (group == ::getegid())
        return true;
    static const std::vector<gid_t> groups = [] {
        std::vector<gid_t> all(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
        const int n = ::getgroups(static_cast<int>(all.size()), all.data());
        all.resize(static_cast<std::size_t>(std::max(n, 0)));
        return all;
    }();
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

// Root may write any file, but a file without a single write bit is read-only to
// everybody here, as a read-only attribute is.
bool MayWrite(const struct stat& st) {
    const uid_t user = ::geteuid();
    if (user == 0)
        return (st.st_mode & 0222) != 0;
    if (st.st_uid == user)
        return (st.st_mode & S_IWUSR) != 0;
    if (InGroup(st.st_gid))
        return (st.st_mode & S_IWGRP) != 0;
    return (st.st_mode & S_IWOTH) != 0;
}

void Describe(const struct stat& st, Existing& e) {
    using Kind = Existing::Kind;
    e.kind = S_ISREG(st.st_mode)   ? Kind::File
             : S_ISLNK(st.st_mode) ? Kind::Link
             : S_ISDIR(st.st_mode) ? Kind::Folder
                                   : Kind::Other;
    e.size = static_cast<std::uint64_t>(st.st_size);
    e.access[kMode] = st.st_mode & 07777;
    e.access[kOwner] = st.st_uid;
    e.access[kGroup] = st.st_gid;
    e.writable = MayWrite(st);
}

} // namespace

Existing LookAt(const Folder& folder, const std::string& name) {
    Existing e;
    struct stat st {};
    // Without a new access time where the file is ours: a page looked at and found right
    // is not written, and neither should its entry be.
    constexpr int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::openat(Fd(folder), name.c_str(), flags | O_NOATIME);
    if (fd < 0 && errno == EPERM)
        fd = ::openat(Fd(folder), name.c_str(), flags);
    e.file = Adopt(fd);
    if (e.file) {
        if (::fstat(Fd(e.file), &st) != 0) {
            e.kind = Existing::Kind::Unknown;
            e.error = LastFailure();
            e.file = File();
            return e;
        }
        Describe(st, e);
        if (e.kind != Existing::Kind::File)
            e.file = File();
        return e;
    }
    if (errno == ENOENT)
        return e;
    // A symlink (O_NOFOLLOW refuses it), or an entry that may not be read: what its
    // entry says.
    if (::fstatat(Fd(folder), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        e.kind = errno == ENOENT ? Existing::Kind::Absent : Existing::Kind::Unknown;
        e.error = LastFailure();
        return e;
    }
    Describe(st, e);
    return e;
}

bool FollowLink(const std::string& path, std::string& target, std::string& foreign) {
    target = path;
    std::string link(256, '\0');
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode) &&
            !posix::MayFollowLinkOf(st.st_uid)) {
            foreign = target;
            return false;
        }
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n < 0)
            // Not a link (any more), or a link to nothing yet: that is the file.
            return errno == EINVAL || errno == ENOENT;
        if (static_cast<std::size_t>(n) == link.size()) {
            link.resize(link.size() * 2); // maybe cut off: read again
            --hops;
            continue;
        }
        const std::string_view to(link.data(), static_cast<std::size_t>(n));
        if (!to.starts_with('/')) {
            const std::size_t slash = target.rfind('/');
            target.resize(slash == std::string::npos ? 0 : slash + 1);
            target.append(to);
        } else {
            target.assign(to);
        }
    }
    return false; // a loop
}

void KeepAccess(const File& file, const Access& from) {
    // The owner first: a change of owner clears the set-user and set-group bits, which
    // the mode then gives back. Whatever this process may not change stays its own.
    const auto owner = static_cast<uid_t>(from[kOwner]);
    const auto group = static_cast<gid_t>(from[kGroup]);
    if (::fchown(Fd(file), owner, group) != 0)
        ::fchown(Fd(file), static_cast<uid_t>(-1), group);
    ::fchmod(Fd(file), static_cast<mode_t>(from[kMode]));
}

File OpenForRewrite(const Folder& folder, const std::string& name, bool truncate, Status& error) {
    File file = Adopt(::openat(Fd(folder), name.c_str(),
                               O_WRONLY | O_NOFOLLOW | O_CLOEXEC | (truncate ? O_TRUNC : 0)));
    if (!file)
        error = LastFailure();
    return file;
}

} // namespace vernisel::fs
