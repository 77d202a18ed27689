// The folder window when files cannot be copied: the import goes on to the end, the
// buttons switch as always, and then one message says which files got no image and why.
#include "Faults.h"
#include "WindowsFixture.h"
#include "windows/Unit1.h"

#include <QTest>
#include <functional>
#include <sys/stat.h>

namespace vernisel::test {
namespace {

class FolderWindowFault : public WindowsTest {
protected:
    void TearDown() override {
        RestoreDacCapabilities();
        WindowsTest::TearDown();
        UnmountAll();
    }
};

struct ImportFaultCase {
    const char* name;
    // Sets the fault up for the source and destination folders that hold the files.
    std::function<SkipReason(const std::string& src, const std::string& dest)> strike;
    const char* message;
};

void PrintTo(const ImportFaultCase& c, std::ostream* os) {
    *os << c.name;
}

class ImportFaultInWindow : public FolderWindowFault,
                            public ::testing::WithParamInterface<ImportFaultCase> {};

TEST_P(ImportFaultInWindow, TheFilesNotCopiedAreNamedAfterTheButtonsHaveSwitched) {
    const ImportFaultCase& c = GetParam();
    const std::string src = MakeFolder("photos");
    const std::string dest = MakeFolder("album");
    WindowsTest::WriteFile(src + "/a.jpg", QByteArray(20 << 10, 'a'));
    WindowsTest::WriteFile(src + "/b.jpg", QByteArray(100 << 10, 'b'));
    WindowsTest::WriteFile(src + "/c.jpg", QByteArray(10 << 10, 'c'));
    ChooseFolders(src, dest);
    VERNISEL_REQUIRE_FAULT(c.strike(src, dest));
    bool switchedFirst = false;
    Application->MessageBoxHook = [&](const std::string& caption, const std::string& text) {
        switchedFirst =
            !qt::Widget(Form1->Button1)->isEnabled() && qt::Widget(Form1->Button2)->isEnabled();
        shown_.push_back({QString::fromStdString(caption), QString::fromStdString(text),
                          QApplication::overrideCursor() != nullptr});
    };

    QTest::mouseClick(qt::Widget(Form1->Button1), Qt::LeftButton);
    RestoreDacCapabilities();

    ASSERT_EQ(shown_.size(), 1U);
    EXPECT_EQ(shown_[0].caption, "Vernisel");
    EXPECT_EQ(shown_[0].text.toStdString(), c.message);
    EXPECT_FALSE(shown_[0].busyCursorStillShown);
    EXPECT_TRUE(switchedFirst);
    EXPECT_EQ(ReadFile(dest + "/wwws/images/1.jpg"), QByteArray(20 << 10, 'a'));
    EXPECT_FALSE(Exists(dest + "/wwws/images/2.jpg"));
    EXPECT_EQ(ReadFile(dest + "/wwws/images/3.jpg"), QByteArray(10 << 10, 'c'));
}

SkipReason Unreadable(const std::string& src, const std::string&) {
    if (::chmod((src + "/b.jpg").c_str(), 0) != 0)
        return "chmod failed";
    return DropDacCapabilities();
}

SkipReason SmallDisk(const std::string&, const std::string& dest) {
    // Room for a.jpg and c.jpg, not for b.jpg.
    return MountTmpfs(dest, "size=64k");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ImportFaultInWindow,
    ::testing::Values(ImportFaultCase{"UnreadableSource", Unreadable,
                                      "Не удалось скопировать 1 файл:\nb.jpg — файл не читается"},
                      ImportFaultCase{"DiskFull", SmallDisk,
                                      "Не удалось скопировать 1 файл:\n"
                                      "b.jpg — на диске коллекции нет места"}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace vernisel::test
