// A collection folder that cannot be written: the folder window says so once, before
// the room check and before anything is made, and stays as it was.
#include "Faults.h"
#include "WindowsFixture.h"
#include "builder/ImportCheck.h"
#include "windows/Unit1.h"

#include <QTest>
#include <functional>
#include <sys/stat.h>

namespace vernisel::test {
namespace {

struct UnwritableCase {
    const char* name;
    // Sets the fault up for the collection folder; gives the folder the message names,
    // relative to it.
    std::function<SkipReason(const std::string& dest)> strike;
    const char* named;
    WriteProblem problem;
    const char* why;
};

void PrintTo(const UnwritableCase& c, std::ostream* os) {
    *os << c.name;
}

class UnwritableCollection : public WindowsTest,
                             public ::testing::WithParamInterface<UnwritableCase> {
protected:
    void TearDown() override {
        RestoreDacCapabilities();
        WindowsTest::TearDown();
        UnmountAll();
    }
};

TEST_P(UnwritableCollection, IsNamedOnceAndNothingIsMade) {
    const UnwritableCase& c = GetParam();
    const std::string src = MakeFolder("photos");
    const std::string dest = MakeFolder("album");
    // More than the small disk below holds, so that its room check would object.
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        WindowsTest::WriteFile(src + "/" + name, QByteArray(400 << 10, name[0]));
    }
    VERNISEL_REQUIRE_FAULT(c.strike(dest));
    const std::string named = c.named[0] != '\0' ? dest + "/" + c.named : dest;
    const auto before = Snapshot(dest);

    const ImportCheck check = CheckImportFolders(src, dest, {"a.jpg", "b.jpg", "c.jpg"});
    EXPECT_EQ(check.refusal, ImportRefusal::CannotWrite);
    EXPECT_EQ(check.folder, named);
    EXPECT_EQ(check.writeProblem, c.problem);

    ChooseFolders(src, dest);
    QTest::mouseClick(qt::Widget(Form1->Button1), Qt::LeftButton);
    RestoreDacCapabilities();

    ASSERT_EQ(shown_.size(), 1U);
    EXPECT_EQ(shown_[0].caption, "Vernisel");
    EXPECT_EQ(shown_[0].text.toStdString(),
              "В папку «" + named + "» нельзя записать: " + c.why +
                  ". Ничего не скопировано.\nВыберите справа для коллекции другую папку.");
    EXPECT_FALSE(shown_[0].busyCursorStillShown);
    EXPECT_TRUE(asked_.empty()) << "no room question where nothing can be written";
    EXPECT_EQ(Snapshot(dest), before);
    EXPECT_TRUE(qt::Widget(Form1->Button1)->isEnabled());
    EXPECT_FALSE(qt::Widget(Form1->Button2)->isEnabled());
}

SkipReason NoAccess(const std::string& dest) {
    if (::chmod(dest.c_str(), 0555) != 0)
        return "chmod failed";
    return DropDacCapabilities();
}

// An album there already, whose images folder alone takes no file.
SkipReason ReadOnlyImages(const std::string& dest) {
    MakeFolder(dest + "/wwws");
    MakeFolder(dest + "/wwws/images");
    return MakeReadOnly(dest + "/wwws/images");
}

// A disk of 1 MiB, too small for the photographs, and read-only as well.
SkipReason SmallReadOnlyDisk(const std::string& dest) {
    if (SkipReason why = MountTmpfs(dest, "size=1m"); !why.empty())
        return why;
    return MakeReadOnly(dest);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, UnwritableCollection,
    ::testing::Values(UnwritableCase{"ReadOnlyDisk", MakeReadOnly, "", WriteProblem::ReadOnly,
                                     "диск только для чтения"},
                      UnwritableCase{"NoAccess", NoAccess, "", WriteProblem::NoAccess,
                                     "нет прав на запись"},
                      UnwritableCase{"ReadOnlyImagesFolder", ReadOnlyImages, "wwws/images",
                                     WriteProblem::ReadOnly, "диск только для чтения"},
                      UnwritableCase{"SmallReadOnlyDisk", SmallReadOnlyDisk, "",
                                     WriteProblem::ReadOnly, "диск только для чтения"}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace vernisel::test
