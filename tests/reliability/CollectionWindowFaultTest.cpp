// The collection window when the disk fails under it: the error reaches the user,
// the buttons keep their state, what was written before stays, and the program goes
// on running until the pages are all written.
#include "Faults.h"
#include "WindowsFixture.h"
#include "builder/ImagePages.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"

#include <QTest>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vernisel::test {
namespace {

class CollectionWindowFault : public WindowsTest {
protected:
    void TearDown() override {
        WindowsTest::TearDown();
        UnmountAll();
    }

    // The road to the collection window with one small photo; the destination may
    // already be a mount of the test's own.
    void GoOn(const std::string& dest) {
        const std::string src = MakeFolder("photos");
        WindowsTest::WriteFile(src + "/a.jpg", QByteArray(100, 'a'));
        ChooseFolders(src, dest);
        ImportAndGoOn();
        ASSERT_TRUE(qt::Widget(Form2)->isVisible());
    }

    void ExpectOneError(const std::string& text) {
        ASSERT_EQ(shown_.size(), 1U);
        EXPECT_EQ(shown_[0].caption, "Vernisel");
        EXPECT_EQ(shown_[0].text.toStdString(), text);
        shown_.clear();
    }

    static void CreateStartPage() { QTest::mouseClick(qt::Widget(Form2->Button2), Qt::LeftButton); }
    static void Done() { QTest::mouseClick(qt::Widget(Form2->Button1), Qt::LeftButton); }
};

struct StartPageGuiCase {
    const char* name;
    bool earlierPage; // the start page was written once before the fault
    std::function<SkipReason(const std::string& dest)> prepare; // before the window opens
    std::function<SkipReason(const std::string& dest)> strike;  // the fault itself
};

void PrintTo(const StartPageGuiCase& c, std::ostream* os) {
    *os << c.name;
}

class StartPageFaultInWindow : public CollectionWindowFault,
                               public ::testing::WithParamInterface<StartPageGuiCase> {};

TEST_P(StartPageFaultInWindow, ErrorIsShownButtonsKeepTheirStateEarlierPageStays) {
    const StartPageGuiCase& c = GetParam();
    const std::string dest = MakeFolder("album");
    VERNISEL_REQUIRE_FAULT(c.prepare(dest));
    GoOn(dest);
    TypeCount("250");
    QByteArray earlier;
    if (c.earlierPage) {
        CreateStartPage();
        ASSERT_TRUE(shown_.empty());
        earlier = ReadFile(dest + "/index.html");
        ASSERT_FALSE(earlier.isEmpty());
        TypeCount("300");
    }
    const bool doneBefore = qt::Widget(Form2->Button1)->isEnabled();
    ExpectCollectionButtons(true, c.earlierPage);
    VERNISEL_REQUIRE_FAULT(c.strike(dest));

    CreateStartPage();
    ExpectOneError("Cannot create file " + dest + "/index.html.");
    ExpectCollectionButtons(true, doneBefore);
    if (c.earlierPage)
        EXPECT_EQ(ReadFile(dest + "/index.html"), earlier);
    else
        EXPECT_FALSE(Exists(dest + "/index.html"));
    EXPECT_TRUE(qt::Widget(Form2)->isVisible());
    EXPECT_FALSE(Application->Terminated());
}

SkipReason Nothing(const std::string&) {
    return {};
}
SkipReason SmallDisk(const std::string& d) {
    return MountTmpfs(d, "size=64k");
}
SkipReason Fill(const std::string& d) {
    return FillDisk(d + "/filler") > 0 ? "" : "could not fill the disk";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, StartPageFaultInWindow,
    ::testing::Values(StartPageGuiCase{"DiskFullFirstPage", false, SmallDisk, Fill},
                      StartPageGuiCase{"DiskFullRewrite", true, SmallDisk, Fill},
                      StartPageGuiCase{"ReadOnlyFirstPage", false, Nothing, MakeReadOnly},
                      StartPageGuiCase{"ReadOnlyRewrite", true, Nothing, MakeReadOnly}),
    [](const auto& test) { return std::string(test.param.name); });

QByteArray PageBytes(std::int32_t k, std::int32_t n) {
    const PageLinks links = LinksOf(k, n);
    return QByteArray::fromStdString(BuildImagePage(k, links.left, links.right) + "\r\n");
}

// "Готово" with room for two of six pages: the third fails. Then room is made and
// "Готово" is pressed again.
TEST_F(CollectionWindowFault, DoneOnAFullDiskKeepsRunningAndARetryWritesEveryPage) {
    const std::string dest = MakeFolder("album");
    VERNISEL_REQUIRE_FAULT(MountTmpfs(dest, "size=64k"));
    GoOn(dest);
    TypeCount("6");
    CreateStartPage();
    ASSERT_TRUE(shown_.empty());
    const QByteArray startPage = ReadFile(dest + "/index.html");
    const std::uint64_t filled = FillDisk(dest + "/filler");
    ASSERT_EQ(filled % 4096, 0U);
    ASSERT_GE(filled, 2U * 4096);
    ASSERT_EQ(::truncate((dest + "/filler").c_str(), static_cast<off_t>(filled - 2 * 4096)), 0);

    Done();
    ExpectOneError("Cannot create file " + dest + "/wwws/3.html.");
    EXPECT_EQ(ReadFile(dest + "/wwws/1.html"), PageBytes(1, 6));
    EXPECT_EQ(ReadFile(dest + "/wwws/2.html"), PageBytes(2, 6));
    for (int k = 3; k <= 6; ++k)
        EXPECT_FALSE(Exists(dest + "/wwws/" + std::to_string(k) + ".html")) << k;
    EXPECT_EQ(ReadFile(dest + "/wwws/images/1.jpg"), QByteArray(100, 'a'));
    EXPECT_EQ(ReadFile(dest + "/index.html"), startPage);
    EXPECT_TRUE(qt::Widget(Form2)->isVisible());
    EXPECT_FALSE(Application->Terminated());
    ExpectCollectionButtons(false, true);

    ASSERT_EQ(::unlink((dest + "/filler").c_str()), 0);
    Done();
    EXPECT_TRUE(shown_.empty());
    for (int k = 1; k <= 6; ++k)
        EXPECT_EQ(ReadFile(dest + "/wwws/" + std::to_string(k) + ".html"), PageBytes(k, 6)) << k;
    EXPECT_EQ(Entries(dest + "/wwws"),
              (std::set<std::string>{"1.html", "2.html", "3.html", "4.html", "5.html", "6.html",
                                     "images"}));
    EXPECT_TRUE(Application->Terminated());
}

} // namespace
} // namespace vernisel::test
