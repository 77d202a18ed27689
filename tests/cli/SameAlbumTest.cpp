// One table of inputs, each made into an album twice: through the windows, driven as a
// user drives them, and through vernisel-album. Both albums must be the same tree with
// the same bytes in every file, and an error the windows show must be the error the
// companion prints, with the status that says so.
#include "WindowsFixture.h"
#include "support/Process.h"
#include "support/Snapshot.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"

#include <QTest>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vernisel::test {
namespace {

namespace fs = std::filesystem;

using Files = std::vector<std::pair<std::string, std::string>>; // relative path, bytes

enum class Half { Both, ImportOnly, PagesOnly };

struct Case {
    std::string name;
    Files source{};           // the photographs folder
    Files existing{};         // already in the collection folder before the run
    std::string typedCount{}; // what the user types; the companion's default without cliCount
    std::optional<std::string> cliCount{}; // --count, when given
    bool pictures = false;
    Half half = Half::Both;
    bool sameFolder = false;   // the collection is made inside the photographs folder
    bool relativeArgs = false; // the companion is given relative paths with final "/"
    // A --count the companion refuses before any work, where the windows go on to what
    // the count field allows.
    bool countRefused = false;
    // The import does not start: the windows say why and stay as they were, the
    // companion says why in its own words with status 1, and neither makes anything.
    bool refused = false;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

const Files kThree = {{"b.png", std::string("\x89PNG\r\n\x1a\n\0 second", 16)},
                      {"A.jpg", "\xFF\xD8\xFF\xE0 first"},
                      {"notes.txt", "not a picture\n"}};

// Runs the companion in folder cwd; standard output and error are pipes, so no
// progress is drawn.
ProcessResult RunAlbum(const std::string& cwd, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {VERNISEL_ALBUM};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, {.cwd = cwd, .out = Output::Pipe, .err = Output::Pipe});
}

class SameAlbum : public WindowsTest, public ::testing::WithParamInterface<Case> {
protected:
    // A path that ends with "/" is made a folder.
    void Fill(const std::string& folder, const Files& files) {
        for (const auto& [path, bytes] : files) {
            const fs::path full = fs::path(folder) / path;
            if (path.back() == '/') {
                fs::create_directories(full);
                continue;
            }
            fs::create_directories(full.parent_path());
            WriteFile(full.string(), QByteArray::fromStdString(bytes));
        }
    }

    // The road through the windows; returns the texts the error display showed.
    std::vector<std::string> ThroughTheWindows(const Case& c, const std::string& source,
                                               const std::string& dest) {
        // The collection window is reached only through an import: for its half alone
        // the import copies a photograph into a folder outside the trees compared, and
        // the collection window then writes into the destination, which it reads from
        // the folder window's list each time it writes.
        ChooseFolders(c.half == Half::PagesOnly ? MakeFolderWithAPhoto("photo") : source,
                      c.half == Half::PagesOnly ? MakeFolder("scratch") : dest);
        QTest::mouseClick(qt::Widget(Form1->Button1), Qt::LeftButton);
        if (c.half == Half::PagesOnly) {
            qt::Widget(Form1->DirectoryListBox2)->SetDirectoryBytes(dest);
        }
        if (!qt::Widget(Form1->Button2)->isEnabled()) {
            EXPECT_TRUE(qt::Widget(Form1->Button1)->isEnabled()) << "the user may choose again";
        } else if (c.half != Half::ImportOnly) {
            QTest::mouseClick(qt::Widget(Form1->Button2), Qt::LeftButton);
            // Emptied first, so that even the field's own "0" counts as a change.
            PasteCount(QString());
            PasteCount(QString::fromStdString(c.typedCount));
            if (c.pictures) {
                QTest::mouseClick(qt::Widget(Form2->RadioButton1), Qt::LeftButton);
            }
            QTest::mouseClick(qt::Widget(Form2->Button2), Qt::LeftButton);
            if (qt::Widget(Form2->Button1)->isEnabled()) {
                QTest::mouseClick(qt::Widget(Form2->Button1), Qt::LeftButton);
            }
        }
        std::vector<std::string> texts;
        for (const ShownError& shown : shown_) {
            texts.push_back(shown.text.toStdString());
        }
        return texts;
    }

    ProcessResult ThroughTheCompanion(const Case& c, const std::string& source,
                                      const std::string& dest, const std::string& cwd) {
        std::vector<std::string> args;
        if (c.cliCount) {
            // The windows keep a typed count that differs from the album's images when
            // asked (WindowsTest answers so); the companion is told to.
            args.insert(args.end(), {"--count", *c.cliCount, "--force-count"});
        }
        if (c.pictures) {
            args.push_back("--pictures");
        }
        if (c.half == Half::ImportOnly) {
            args.push_back("--import-only");
        } else if (c.half == Half::PagesOnly) {
            args.push_back("--pages-only");
        }
        if (c.relativeArgs) {
            args.push_back(fs::relative(source, cwd).string() + "/");
            args.push_back("./" + fs::relative(dest, cwd).string() + "/../" +
                           fs::path(dest).filename().string() + "/");
        } else {
            args.insert(args.end(), {source, dest});
        }
        return RunAlbum(cwd, args);
    }
};

TEST_P(SameAlbum, WritesWhatTheWindowsWrite) {
    const Case& c = GetParam();
    const std::string windowsRoot = MakeFolder("windows");
    const std::string companionRoot = MakeFolder("companion");
    const std::string sourceW = MakeFolder("windows/photos");
    const std::string sourceC = MakeFolder("companion/photos");
    Fill(sourceW, c.source);
    Fill(sourceC, c.source);
    const std::string destW = c.sameFolder ? sourceW : MakeFolder("windows/album");
    const std::string destC = c.sameFolder ? sourceC : MakeFolder("companion/album");
    Fill(destW, c.existing);
    Fill(destC, c.existing);
    const auto windowsBefore = Snapshot(windowsRoot);

    const std::vector<std::string> shown = ThroughTheWindows(c, sourceW, destW);
    const ProcessResult cli = ThroughTheCompanion(c, sourceC, destC, companionRoot);
    if (c.countRefused) {
        EXPECT_EQ(cli.status, 2);
        EXPECT_EQ(cli.err.rfind("vernisel-album: --count takes ", 0), 0u) << cli.err;
        EXPECT_EQ(cli.out, "");
        EXPECT_TRUE(fs::is_empty(destC)) << "the companion wrote before refusing its count";
        return;
    }

    // The trees under each root, photographs folder included, since the collection may
    // lie inside it.
    const auto windowsTree = Snapshot(windowsRoot);
    const auto companionTree = Snapshot(companionRoot);
    for (const auto& [path, bytes] : windowsTree) {
        const auto other = companionTree.find(path);
        if (other == companionTree.end()) {
            ADD_FAILURE() << path << " is written by the windows only";
        } else {
            EXPECT_TRUE(other->second == bytes) << path << " differs";
        }
    }
    for (const auto& [path, bytes] : companionTree) {
        EXPECT_TRUE(windowsTree.count(path)) << path << " is written by the companion only";
    }
    if (c.refused) {
        // Each says why in its own language: one message (or the question that offers
        // a new folder, answered no), and lines of the companion.
        EXPECT_EQ(shown.size() + asked_.size(), 1u);
        EXPECT_EQ(cli.err.rfind("vernisel-album: ", 0), 0u) << cli.err;
        EXPECT_EQ(cli.status, 1);
        EXPECT_EQ(Snapshot(windowsRoot), windowsBefore) << "the windows make nothing";
        return;
    }
    // Two empty trees would be equal too: the windows must have made their collection.
    EXPECT_TRUE(windowsTree.count(fs::relative(destW, windowsRoot).string() + "/wwws/"));

    // The windows' error display adds a closing period to the builder's text; a path
    // in it names the windows' folder where the companion names its own.
    std::string expected;
    for (std::string text : shown) {
        if (!text.empty() && text.back() == '.') {
            text.pop_back();
        }
        if (const auto at = text.find(windowsRoot); at != std::string::npos) {
            text.replace(at, windowsRoot.size(), companionRoot);
        }
        expected += "vernisel-album: " + text + "\n";
    }
    EXPECT_EQ(cli.err, expected);
    EXPECT_EQ(cli.out, "");
    EXPECT_EQ(cli.status, shown.empty() ? 0 : 1);
}

std::vector<Case> Cases() {
    const Files names = {{"IMG10.JPG", "ten"},  {"img2.jpg", "two"}, {"b.png", "bee"},
                         {"A.jpg", "a"},        {".hidden", "hid"},  {"sub/inner.jpg", "in"},
                         {"Ёлка.jpg", "yo"},    {"ель.jpg", "ye"},   {"Élan.jpg", "elan"},
                         {"eland.jpg", "eland"}};
    const Files earlier = {{"wwws/images/1.jpg", "kept one"},
                           {"wwws/images/2.jpg", "kept two"},
                           {"wwws/7.html", "an old page"},
                           {"index.html", "an old start page"}};
    const Files earlierPages = {{"wwws/7.html", "an old page"},
                                {"index.html", "an old start page"}};
    std::vector<Case> cases;
    cases.push_back(
        {.name = "ListOrderHiddenFilesAndFoldersDefaultCount", .source = names, .typedCount = "8"});
    cases.push_back({.name = "PicturesEveryHundredth",
                     .source = kThree,
                     .typedCount = "120",
                     .cliCount = "120",
                     .pictures = true});
    cases.push_back({.name = "HexCountWithBlanks",
                     .source = kThree,
                     .typedCount = "  $C8",
                     .cliCount = "  $C8",
                     .pictures = true});
    cases.push_back({.name = "CountOfLettersWithoutPictures",
                     .source = kThree,
                     .typedCount = "двенадцать",
                     .cliCount = "двенадцать",
                     .countRefused = true});
    cases.push_back({.name = "CountThatDoesNotConvertWithPictures",
                     .source = kThree,
                     .typedCount = "12abc",
                     .cliCount = "12abc",
                     .pictures = true,
                     .countRefused = true});
    cases.push_back({.name = "CountOutOfRange",
                     .source = kThree,
                     .typedCount = "2147483648",
                     .cliCount = "2147483648",
                     .countRefused = true});
    cases.push_back({.name = "ZeroCount",
                     .source = kThree,
                     .typedCount = "0",
                     .cliCount = "0",
                     .countRefused = true});
    cases.push_back({.name = "NegativeCount",
                     .source = kThree,
                     .typedCount = "-5",
                     .cliCount = "-5",
                     .pictures = true,
                     .countRefused = true});
    // Its images are not those of the files now at their places.
    cases.push_back({.name = "AlbumOfOtherFilesIsLeftAsItIs",
                     .source = names,
                     .existing = earlier,
                     .typedCount = "8",
                     .refused = true});
    cases.push_back({.name = "SecondImportKeepsTheOtherFiles",
                     .source = names,
                     .existing = earlierPages,
                     .typedCount = "8"});
    cases.push_back({.name = "CollectionInThePhotographsFolder",
                     .source = kThree,
                     .typedCount = "3",
                     .sameFolder = true,
                     .refused = true});
    cases.push_back({.name = "RelativePathsWithFinalSeparator",
                     .source = kThree,
                     .typedCount = "3",
                     .relativeArgs = true});
    cases.push_back({.name = "PageThatCannotBeCreatedNamedAsTheFolderListWould",
                     .source = kThree,
                     .existing = {{"wwws/2.html/", ""}},
                     .typedCount = "3",
                     .relativeArgs = true});
    cases.push_back(
        {.name = "EmptySourceFolder", .source = {}, .typedCount = "0", .refused = true});
    cases.push_back({.name = "ImportOnly",
                     .source = names,
                     .existing = earlierPages,
                     .half = Half::ImportOnly});
    // Two images in the album, three files in the folder: the pages are those of the
    // album's images.
    cases.push_back({.name = "PagesOnlyCountsTheAlbum",
                     .source = kThree,
                     .existing = earlier,
                     .typedCount = "2",
                     .pictures = true,
                     .half = Half::PagesOnly});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Inputs, SameAlbum, ::testing::ValuesIn(Cases()),
                         [](const auto& test) { return test.param.name; });

} // namespace
} // namespace vernisel::test
