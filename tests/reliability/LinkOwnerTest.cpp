// Symbolic links in the album folder are followed to write only where they belong to
// the user the program runs as, or to root. A link of anybody else could point at any
// file of the system: root running over a folder another user may write in would replace
// it with a page (the kernel's protected_symlinks does not cover a folder that user
// owns). Such a link stops the work before anything is written through it, and the
// error names it.
#include "Faults.h"
#include "builder/ImportCheck.h"
#include "builder/Paths.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vernisel::test {
namespace {

constexpr uid_t kRoot = 0;
constexpr uid_t kOther = 65534; // nobody

// Where the link stands in the album folder, and the work that writes there.
enum class Where { StartPage, Page, CollectionFolder, ImagesFolder, Image };

struct Owners {
    const char* name;
    uid_t runAs;       // the driver runs as this user
    uid_t folderOwner; // owns the album folder and everything in it
    uid_t linkOwner;
    bool followed;
};

void PrintTo(const Owners& o, std::ostream* os) {
    *os << o.name;
}

const char* WhereName(Where where) {
    switch (where) {
    case Where::StartPage:
        return "StartPage";
    case Where::Page:
        return "Page";
    case Where::CollectionFolder:
        return "CollectionFolder";
    case Where::ImagesFolder:
        return "ImagesFolder";
    case Where::Image:
        break;
    }
    return "Image";
}

void PrintTo(Where where, std::ostream* os) {
    *os << WhereName(where);
}

void Own(const std::string& path, uid_t owner) {
    ASSERT_EQ(::lchown(path.c_str(), owner, owner), 0) << path;
}

class LinkInTheAlbum : public FaultTest,
                       public ::testing::WithParamInterface<std::tuple<Where, Owners>> {};

TEST_P(LinkInTheAlbum, IsFollowedOnlyWhenItsOwnerIsTheUserOrRoot) {
    const auto& [where, o] = GetParam();
    ASSERT_EQ(::geteuid(), 0U) << "the owners of links can be set up by root only";
    ASSERT_EQ(::chmod(Dir().c_str(), 0755), 0);
    const std::string src = Folder("src");
    const std::string photo = Photo("a.jpg", 5000);
    WriteFile(src + "/a.jpg", photo);
    // Outside the album: what a link there leads to, owned by the other user so that
    // either may write it.
    const std::string outside = Folder("outside");
    MakeFolder(outside + "/folder");
    const std::string victim = outside + "/victim";
    WriteFile(victim, "the file the link leads to");
    for (const std::string& path : {outside, outside + "/folder", victim})
        Own(path, kOther);

    const std::string dest = Folder("dest");
    std::string link;
    std::string to = victim;
    std::vector<std::string> command;
    switch (where) {
    case Where::StartPage:
        link = StartPagePath(dest);
        command = {"startpage", dest, "250", "plain"};
        break;
    case Where::Page:
        MakeFolder(dest + "/wwws");
        link = ImagePagePath(dest, 1);
        command = {"pages", dest, "2"};
        break;
    case Where::CollectionFolder:
        link = dest + "/wwws";
        to = outside + "/folder";
        command = {"pages", dest, "2"};
        break;
    case Where::ImagesFolder:
        MakeFolder(dest + "/wwws");
        link = dest + "/wwws/images";
        to = outside + "/folder";
        command = {"--report", "import", src, dest, "a.jpg"};
        break;
    case Where::Image:
        MakeFolder(dest + "/wwws");
        MakeFolder(dest + "/wwws/images");
        link = ImagePath(dest, 1);
        command = {"--report", "import", src, dest, "a.jpg"};
        break;
    }
    std::filesystem::create_symlink(to, link);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dest))
        Own(entry.path().string(), o.folderOwner);
    Own(dest, o.folderOwner);
    Own(link, o.linkOwner);
    const auto outsideBefore = Snapshot(outside);

    command.insert(command.begin(), {"--as-user", std::to_string(o.runAs)});
    const DriverRun run = RunDriver(command, {}, false);

    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link was replaced";
    if (where == Where::Image) {
        // An image is never written over, so never through a link either.
        EXPECT_EQ(run.output, "ok\n");
        EXPECT_EQ(Snapshot(outside), outsideBefore);
        return;
    }
    if (!o.followed) {
        const std::string refusal = where == Where::ImagesFolder
                                        ? "failed 1 NoImagesFolder\nok\n"
                                        : "Not following " + link +
                                              ": a symbolic link of another user; nothing was "
                                              "written through it\n";
        EXPECT_EQ(run.output, refusal);
        EXPECT_EQ(Snapshot(outside), outsideBefore) << "written through the link";
        return;
    }
    EXPECT_EQ(run.output, "ok\n");
    switch (where) {
    case Where::StartPage:
        EXPECT_EQ(ReadFile(victim), StartPageBytes("250", false));
        break;
    case Where::Page:
        EXPECT_EQ(ReadFile(victim), PageBytes(1, 2));
        break;
    case Where::CollectionFolder:
        EXPECT_EQ(ReadFile(outside + "/folder/2.html"), PageBytes(2, 2));
        break;
    case Where::ImagesFolder:
        EXPECT_EQ(ReadFile(outside + "/folder/1.jpg"), photo);
        break;
    case Where::Image:
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkInTheAlbum,
    ::testing::Combine(::testing::Values(Where::StartPage, Where::Page, Where::CollectionFolder,
                                         Where::ImagesFolder, Where::Image),
                       ::testing::Values(
                           // Root's own link, in root's folder: followed, as always.
                           Owners{"OwnLinkOfRoot", kRoot, kRoot, kRoot, true},
                           // Another user's link in root's folder.
                           Owners{"OtherUsersLinkRunAsRoot", kRoot, kRoot, kOther, false},
                           // Root over a folder that user owns, with that user's link in it.
                           Owners{"OtherUsersLinkInTheirFolderRunAsRoot", kRoot, kOther, kOther,
                                  false},
                           // That user running over their own folder: their link is followed, and
                           // so is one of root's.
                           Owners{"OwnLinkOfAUser", kOther, kOther, kOther, true},
                           Owners{"RootsLinkRunAsAUser", kOther, kOther, kRoot, true})),
    [](const auto& test) {
        return std::string(WhereName(std::get<0>(test.param))) + "_" + std::get<1>(test.param).name;
    });

// The checks before an import name the link, so that the window and the companion
// stop before anything is made; a link of the user's own passes.
TEST_F(FaultTest, TheChecksBeforeAnImportNameAnotherUsersLink) {
    const std::string src = Folder("src");
    WriteFile(src + "/a.jpg", "a");
    const std::string outside = Folder("outside");
    const std::string dest = Folder("dest");
    const std::string link = dest + "/wwws";
    std::filesystem::create_symlink(outside, link);

    EXPECT_TRUE(CheckImportFolders(src, dest, {"a.jpg"}).ok());
    Own(link, kOther);
    const ImportCheck check = CheckImportFolders(src, dest, {"a.jpg"});
    EXPECT_EQ(check.refusal, ImportRefusal::ForeignLink);
    EXPECT_EQ(check.folder, link);
    EXPECT_EQ(Entries(outside), std::set<std::string>{});
}

} // namespace
} // namespace vernisel::test
