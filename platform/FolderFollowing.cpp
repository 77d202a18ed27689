#include "platform/FolderFollowing.h"

namespace vernisel {

namespace {

std::vector<FolderIdentity> IdentitiesOf(const std::vector<std::string>& chain,
                                         const FolderLookup& lookup) {
    std::vector<FolderIdentity> identities;
    for (const std::string& folder : chain) {
        identities.push_back(lookup.identityOf(folder).value_or(FolderIdentity{}));
    }
    return identities;
}

} // namespace

void FollowedFolder::Choose(std::string folder, const FolderLookup& lookup) {
    path_ = std::move(folder);
    missing_ = false;
    identities_ = IdentitiesOf(FolderChain(path_, style_), lookup);
}

bool FollowedFolder::ChooseIfThere(std::string folder, const FolderLookup& lookup) {
    if (!lookup.identityOf(folder)) {
        return false;
    }
    const bool changed = folder != path_ || missing_;
    Choose(std::move(folder), lookup);
    return changed;
}

std::string FollowedFolder::Relocate(const FolderLookup& lookup) const {
    const std::vector<std::string> chain = FolderChain(path_, style_);
    if (chain.empty() || identities_.size() != chain.size()) {
        return lookup.identityOf(path_) ? path_ : std::string();
    }
    // Level by level below the root, which stays: the same name where it is still the
    // same folder, else the subfolder that is that folder under another name, else the
    // same name where a folder of that name is there (a file system whose numbers do
    // not last).
    std::string path = chain.front();
    for (std::size_t level = 1; level < chain.size(); ++level) {
        // FolderChain writes each folder below the root as the one above, a separator
        // and its name.
        const std::string& folder = chain[level];
        const std::string name =
            folder.substr(folder.find_last_of(style_ == PathStyle::Windows ? '\\' : '/') + 1);
        const std::string byName = JoinFolder(path, name, style_);
        const std::optional<FolderIdentity> atName = lookup.identityOf(byName);
        if (atName && *atName == identities_[level]) {
            path = byName;
            continue;
        }
        std::string found;
        for (const std::string& subfolder : lookup.subfolders(path)) {
            const std::string candidate = JoinFolder(path, subfolder, style_);
            if (lookup.identityOf(candidate) == identities_[level]) {
                found = candidate;
                break;
            }
        }
        if (found.empty() && atName) {
            found = byName;
        }
        if (found.empty()) {
            return {};
        }
        path = found;
    }
    return path;
}

FollowedFolder::Followed FollowedFolder::Follow(const FolderLookup& lookup) {
    const std::string now = Relocate(lookup);
    if (now.empty()) {
        if (missing_) {
            return {Step::Wait, {}};
        }
        missing_ = true;
        return {Step::Vanish, {}};
    }
    // Another folder under the path (the chosen one or one above it removed and made
    // again) is chosen afresh, as one that is back after it went.
    if (now != path_ || missing_ || IdentitiesOf(FolderChain(now, style_), lookup) != identities_) {
        return {Step::Move, now};
    }
    return {Step::Refresh, {}};
}

} // namespace vernisel
