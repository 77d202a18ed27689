/*
 * Checks how a chosen folder is followed while another program renames, removes or replaces
 * folders, using an in-memory disk instead of a real one. The disk gives each folder a number and
 * hands out lookup functions over its current contents, which the followed folder uses both when
 * it chooses and when it follows. Each scenario chooses a folder, changes the disk, then asks for
 * the step to take. A move is only reported: the test passes the reported folder back to Choose,
 * as the list would, before it looks at the resulting path.
 */
#include "platform/FolderFollowing.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace vernisel {
namespace {

// A disk of folders only: each path with the number of the folder there. A rename
// keeps the number, so the list may follow it.
class Disk {
public:
    explicit Disk(PathStyle style) : style_(style) {}

    // Numbers are never reused, so a folder removed and made again at the same path counts as a
    // different one. Parents are not created; a case makes them itself.
    void Make(const std::string& path) { folders_[path] = next_++; }
    void Remove(const std::string& path) {
        // Below returns its own list of paths, so erasing from the map does not disturb this loop.
        for (const std::string& below : Below(path)) {
            folders_.erase(below);
        }
    }
    void Rename(const std::string& from, const std::string& to) {
        for (const std::string& below : Below(from)) {
            // Only the leading part changes: renaming "/a" to "/z" turns "/a/b/c" into "/z/b/c"
            // with its number kept. The new path must differ from the old one, because the old
            // entry is erased after the copy.
            folders_[to + below.substr(from.size())] = folders_[below];
            folders_.erase(below);
        }
    }

    // Both functions read this disk when they are called, not a snapshot, so the disk must outlive
    // the lookup.
    FolderLookup Lookup() const {
        return {[this](const std::string& folder) -> std::optional<FolderIdentity> {
                    const auto found = folders_.find(folder);
                    if (found == folders_.end()) {
                        return std::nullopt;
                    }
                    // The first value is the same for every folder, so the second alone tells
                    // folders apart.
                    return FolderIdentity{7, found->second};
                },
                [this](const std::string& folder) {
                    std::vector<std::string> names;
                    for (const auto& [path, number] : folders_) {
                        const std::vector<std::string> chain = FolderChain(path, style_);
                        // The last but one entry of a chain is the parent: for "/a/b/c" it is
                        // "/a/b". A root's chain has one entry, so the size check keeps it out of
                        // every listing and the subtraction from wrapping round.
                        if (chain.size() >= 2 && chain[chain.size() - 2] == folder) {
                            // Either separator ends the search because the disk serves both path
                            // styles; a Posix folder here must therefore have no backslash in its
                            // name.
                            names.push_back(path.substr(path.find_last_of("/\\") + 1));
                        }
                    }
                    return names;
                }};
    }

private:
    // The folder and every folder under it.
    std::vector<std::string> Below(const std::string& path) const {
        std::vector<std::string> below;
        for (const auto& [folder, number] : folders_) {
            // The prefix is compared with its separator, so "/ab" is not taken for a folder under
            // "/a".
            if (folder == path || folder.starts_with(JoinFolder(path, "", style_))) {
                below.push_back(folder);
            }
        }
        return below;
    }

    PathStyle style_;
    std::map<std::string, std::uint64_t> folders_;
    std::uint64_t next_ = 1;
};

using Step = FollowedFolder::Step;

// Each case: the folders on the disk, the one chosen, what another program does, then
// what the list does and the folder it shows.
TEST(FolderFollowingTest, TheChosenFolderIsFollowedThroughARenameAtAnyLevelAndKeptWhenGone) {
    // For a move, the last column is the new path; for a refresh or a vanish it is the path chosen
    // at the start, which is kept.
    const struct {
        const char* what;
        PathStyle style;
        std::vector<std::string> folders;
        std::string chosen;
        std::function<void(Disk&)> change;
        Step step;
        std::string shown;
    } cases[] = {
        {"nothing changed",
         PathStyle::Posix,
         {"/a", "/a/b", "/a/b/c"},
         "/a/b/c",
         [](Disk&) {},
         Step::Refresh,
         "/a/b/c"},
        {"a subfolder made beside",
         PathStyle::Posix,
         {"/a", "/a/b", "/a/b/c"},
         "/a/b/c",
         [](Disk& disk) { disk.Make("/a/b/d"); },
         Step::Refresh,
         "/a/b/c"},
        {"the folder itself renamed",
         PathStyle::Posix,
         {"/a", "/a/b", "/a/b/c"},
         "/a/b/c",
         [](Disk& disk) { disk.Rename("/a/b/c", "/a/b/Лето"); },
         Step::Move,
         "/a/b/Лето"},
        {"the folder above renamed",
         PathStyle::Posix,
         {"/a", "/a/b", "/a/b/c"},
         "/a/b/c",
         [](Disk& disk) { disk.Rename("/a/b", "/a/x"); },
         Step::Move,
         "/a/x/c"},
        {"the top folder renamed",
         PathStyle::Posix,
         {"/a", "/a/b", "/a/b/c"},
         "/a/b/c",
         [](Disk& disk) { disk.Rename("/a", "/z"); },
         Step::Move,
         "/z/b/c"},
        {"two levels renamed at once",
         PathStyle::Posix,
         {"/a", "/a/b", "/a/b/c"},
         "/a/b/c",
         [](Disk& disk) {
             disk.Rename("/a", "/z");
             // The first rename has already moved the subtree, so this one has to name it under
             // "/z".
             disk.Rename("/z/b/c", "/z/b/y");
         },
         Step::Move,
         "/z/b/y"},
        {"renamed and another made under its old name",
         PathStyle::Posix,
         {"/a", "/a/b"},
         "/a/b",
         [](Disk& disk) {
             // "/a/b" has number 3, which goes to "/a/old"; the new "/a/b" gets 4. The number
             // decides over the path.
             disk.Rename("/a/b", "/a/old");
             disk.Make("/a/b");
         },
         Step::Move,
         "/a/old"},
        {"replaced by another folder of its name",
         PathStyle::Posix,
         {"/a", "/a/b"},
         "/a/b",
         [](Disk& disk) {
             // Number 3 is gone and 4 stands at the path, so the step is a move to the same path
             // rather than a refresh.
             disk.Remove("/a/b");
             disk.Make("/a/b");
         },
         Step::Move,
         "/a/b"},
        {"a folder above replaced by another with the same subfolder",
         PathStyle::Posix,
         {"/a", "/a/b"},
         "/a/b",
         [](Disk& disk) {
             // Here the parent and the subfolder both get new numbers, though both paths read as
             // before.
             disk.Remove("/a");
             disk.Make("/a");
             disk.Make("/a/b");
         },
         Step::Move,
         "/a/b"},
        {"the folder itself removed",
         PathStyle::Posix,
         {"/a", "/a/b", "/a/b/c"},
         "/a/b/c",
         [](Disk& disk) { disk.Remove("/a/b/c"); },
         Step::Vanish,
         "/a/b/c"},
        {"a folder above removed",
         PathStyle::Posix,
         {"/a", "/a/b", "/a/b/c"},
         "/a/b/c",
         [](Disk& disk) { disk.Remove("/a"); },
         Step::Vanish,
         "/a/b/c"},
        {"a drive's folder above renamed",
         PathStyle::Windows,
         {"C:\\Photos", "C:\\Photos\\2026"},
         "C:\\Photos\\2026",
         [](Disk& disk) { disk.Rename("C:\\Photos", "C:\\Фото"); },
         Step::Move,
         "C:\\Фото\\2026"},
        {"a share's folder renamed",
         PathStyle::Windows,
         {"\\\\server\\share\\a", "\\\\server\\share\\a\\b"},
         "\\\\server\\share\\a\\b",
         [](Disk& disk) { disk.Rename("\\\\server\\share\\a\\b", "\\\\server\\share\\a\\c"); },
         Step::Move,
         "\\\\server\\share\\a\\c"},
        {"a drive's folder removed",
         PathStyle::Windows,
         {"C:\\Photos", "C:\\Photos\\2026"},
         "C:\\Photos\\2026",
         [](Disk& disk) { disk.Remove("C:\\Photos"); },
         Step::Vanish,
         "C:\\Photos\\2026"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Disk disk(c.style);
        // The case lists leave out the root, which the lookup would otherwise report as missing.
        // For Windows it is the chain's first entry, "C:\" or the share.
        disk.Make(c.style == PathStyle::Posix ? "/" : FolderChain(c.chosen, c.style).front());
        for (const std::string& folder : c.folders) {
            disk.Make(folder);
        }
        FollowedFolder followed(c.style);
        // Choosing comes before the change, so that the folder is known by its identity from the
        // undisturbed disk.
        followed.Choose(c.chosen, disk.Lookup());
        c.change(disk);
        const FollowedFolder::Followed next = followed.Follow(disk.Lookup());
        EXPECT_EQ(next.step, c.step);
        if (next.step == Step::Move) {
            EXPECT_EQ(next.folder, c.shown);
            // Choosing the reported folder settles the move; the checks below expect the new path
            // and no further move.
            followed.Choose(next.folder, disk.Lookup());
        }
        EXPECT_EQ(followed.Path(), c.shown);
        EXPECT_EQ(followed.Missing(), c.step == Step::Vanish);
        // The list's next look at a disk that stays so changes nothing more.
        EXPECT_EQ(followed.Follow(disk.Lookup()).step,
                  c.step == Step::Vanish ? Step::Wait : Step::Refresh);
    }
}

// Gone, then back: a folder under its path again is chosen again, and is followed by
// its own identity from then on.
TEST(FolderFollowingTest, AMissingFolderIsChosenAgainWhenAFolderIsBackAtItsPath) {
    Disk disk(PathStyle::Posix);
    for (const char* folder : {"/", "/a", "/a/b"}) {
        disk.Make(folder);
    }
    FollowedFolder followed(PathStyle::Posix);
    followed.Choose("/a/b", disk.Lookup());
    disk.Remove("/a/b");
    EXPECT_EQ(followed.Follow(disk.Lookup()).step, Step::Vanish);
    // The new folder has number 4 where the removed one had 3, so it is found by its path, not its
    // identity.
    disk.Make("/a/b");
    const FollowedFolder::Followed back = followed.Follow(disk.Lookup());
    EXPECT_EQ(back.step, Step::Move);
    EXPECT_EQ(back.folder, "/a/b");
    followed.Choose(back.folder, disk.Lookup());
    EXPECT_FALSE(followed.Missing());
    // Number 4 moves to "/a/c". Following it there shows that the second Choose took the new
    // identity in place of 3.
    disk.Rename("/a/b", "/a/c");
    const FollowedFolder::Followed renamed = followed.Follow(disk.Lookup());
    EXPECT_EQ(renamed.step, Step::Move);
    EXPECT_EQ(renamed.folder, "/a/c");
}

} // namespace
} // namespace vernisel
