// The collection window when the disk fails under it: the error reaches the user,
// the buttons keep their state, what was written before stays, and the program goes
// on running until the pages are all written.
#include "Faults.h"
#include "WindowsFixture.h"
#include "builder/ImagePages.h"
#include "builder/ProgressTexts.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"
#include "windows/Words.h"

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

// Thirty pages of a 4 KiB block each, and the start page, onto a disk of 64 KiB that
// holds one image: the room is measured before anything is written, and nothing is
// written unless the user says to start anyway.
TEST_F(CollectionWindowFault, PagesThatWillNotFitAreAskedAboutBeforeAnythingIsWritten) {
    const std::string dest = MakeFolder("album");
    VERNISEL_REQUIRE_FAULT(MountTmpfs(dest, "size=64k"));
    GoOn(dest);
    TypeCount("30"); // kept when asked against the one image (WindowsTest's answer)
    bool start = false;
    std::vector<std::string> asked;
    Application->QuestionHook = [&](const std::string&, const std::string& text) {
        asked.push_back(text);
        return start;
    };
    const auto question = [&dest](const char* needed) {
        return std::string("На диске коллекции не хватит места для страниц альбома.\n"
                           "Нужно записать: ") +
               needed + "\nСвободно на диске: " + ByteAmountText(FreeBytes(dest), kRussianWords) +
               "\n\nНачать запись всё равно? Она остановится на первой странице, для которой "
               "не хватит места.";
    };
    const auto before = Entries(dest);

    CreateStartPage();
    ASSERT_EQ(asked.size(), 1U);
    EXPECT_EQ(asked[0], question("124 КБ")); // 31 blocks: the start page and the pages
    EXPECT_EQ(Entries(dest), before) << "nothing is written";
    ExpectCollectionButtons(true, false);

    // Started anyway: the start page fits. "Готово" asks again, for the pages alone.
    start = true;
    CreateStartPage();
    ASSERT_EQ(asked.size(), 2U);
    EXPECT_TRUE(Exists(dest + "/index.html"));
    start = false;
    Done();
    ASSERT_EQ(asked.size(), 3U);
    EXPECT_EQ(asked[2], question("120 КБ"));
    EXPECT_FALSE(Exists(dest + "/wwws/1.html"));
    EXPECT_FALSE(Application->Terminated());
    ExpectCollectionButtons(false, true);
    EXPECT_TRUE(shown_.empty());
}

// The largest count never begins: its pages would take terabytes.
TEST_F(CollectionWindowFault, TheLargestCountNeverBegins) {
    const std::string dest = MakeFolder("album");
    GoOn(dest);
    PasteCount("2147483647");
    std::vector<std::string> asked;
    Application->QuestionHook = [&](const std::string&, const std::string& text) {
        asked.push_back(text);
        return false; // Enter: the default, do not start
    };
    const auto before = Entries(dest);
    CreateStartPage();
    ASSERT_EQ(asked.size(), 1U);
    EXPECT_TRUE(asked[0].starts_with("На диске коллекции не хватит места для страниц альбома.\n"))
        << asked[0];
    EXPECT_EQ(Entries(dest), before);
}

} // namespace
} // namespace vernisel::test
