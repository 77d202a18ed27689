// The listing on Windows: the attributes that keep a file out of the list, names that
// are not ASCII, and the folder paths in the form the folder lists report them.
#include "listing/FileListing.h"

#include "support/TestSupport.h"
#include "utf16/SystemPath.h"
#include "utf16/Utf16.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace vernisel {
namespace {

using test::TempFolder;
using test::WriteFile;
using Names = std::vector<std::string>;

void SetAttributes(const std::string& path, DWORD attributes) {
    ASSERT_TRUE(SetFileAttributesW(test::FsPath(path).c_str(), attributes)) << path;
}

// A folder with one entry of every kind the listing must judge.
class SourceListing : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"b.png", "A.jpg", "notes.txt", "README", "hidden.jpg",
                                 "system.jpg", "readonly.jpg", "archived.jpg",
                                 "\xd0\xb0\xd1\x80\xd0\xb1\xd1\x83\xd0\xb7.jpg", // арбуз.jpg
                                 "\xd0\x81\xd0\xbb\xd0\xba\xd0\xb0.jpg"}) {      // Ёлка.jpg
            WriteFile(folder / name);
        }
        SetAttributes(folder / "hidden.jpg", FILE_ATTRIBUTE_HIDDEN);
        SetAttributes(folder / "system.jpg", FILE_ATTRIBUTE_SYSTEM);
        SetAttributes(folder / "readonly.jpg", FILE_ATTRIBUTE_READONLY);
        SetAttributes(folder / "archived.jpg", FILE_ATTRIBUTE_ARCHIVE);
        for (const char* name : {"sub", "sub.jpg", "hiddenfolder", "systemfolder"}) {
            test::MakeFolder(folder / name);
        }
        SetAttributes(folder / "hiddenfolder", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);
        SetAttributes(folder / "systemfolder", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY);
    }

    void TearDown() override {
        // A read-only file would stay behind the temporary folder's removal.
        SetAttributes(folder / "readonly.jpg", FILE_ATTRIBUTE_NORMAL);
    }

    TempFolder folder;
};

TEST_F(SourceListing, LeavesOutFoldersHiddenAndSystemFiles) {
    EXPECT_EQ(ListSourceFiles(folder.Path()),
              (Names{"A.jpg", "archived.jpg", "b.png", "notes.txt", "README", "readonly.jpg",
                     "\xd0\xb0\xd1\x80\xd0\xb1\xd1\x83\xd0\xb7.jpg",
                     "\xd0\x81\xd0\xbb\xd0\xba\xd0\xb0.jpg"}));
}

TEST_F(SourceListing, SubfoldersLeaveOutFilesHiddenAndSystemOnes) {
    EXPECT_EQ(ListSubfolders(folder.Path()), (Names{"sub", "sub.jpg"}));
}

TEST_F(SourceListing, TakesTheFolderInEveryFormItIsGiven) {
    const Names expected = ListSourceFiles(folder.Path()).Strings();
    ASSERT_EQ(expected.size(), 8u);
    std::string slashes = folder.Path() + "\\";
    for (char& c : slashes) {
        c = c == '\\' ? '/' : c;
    }
    for (const std::string& form : {folder.Path() + "\\", folder.Path() + "\\sub\\..", slashes}) {
        EXPECT_EQ(ListSourceFiles(form), expected) << form;
    }
}

TEST(SourceListingNames, ANameOutsideTheCodePageComesAsUtf8AndOpensAgain) {
    TempFolder folder;
    // Greek, Cyrillic and a character beyond the BMP: no single-byte code page holds
    // them all, so only the wide functions can list and open the file.
    const std::string name = "\xce\xb1\xd0\xb6\xf0\x9f\x93\xb7.jpg"; // αж📷.jpg
    WriteFile(folder / name, "bytes");
    const Names names = ListSourceFiles(folder.Path()).Strings();
    ASSERT_EQ(names, Names{name});
    EXPECT_EQ(test::ReadFile(folder / names.front()), "bytes");
}

// The working folder of the process, in the system's own form.
std::string WorkingFolder() {
    wchar_t buffer[MAX_PATH] = {};
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, buffer);
    const std::filesystem::path path(std::wstring(buffer, length));
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

TEST(NormalFolderPath, TakesTheFormOfTheFolderLists) {
    struct Case {
        std::string given, expected;
    };
    const Case cases[] = {
        {"C:\\", "C:\\"},
        {"C:/", "C:\\"},
        {"C:\\Photos", "C:\\Photos"},
        {"C:\\Photos\\", "C:\\Photos"},
        {"C:/Photos//2026/", "C:\\Photos\\2026"},
        {"C:\\Photos\\.\\2026\\..", "C:\\Photos"},
        {"C:\\Photos\\..\\..", "C:\\"},
        {"c:\\Photos", "c:\\Photos"},
        {"C:\\\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe\\", "C:\\\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe"}, // Фото
        {"\\\\server\\share\\photos\\", "\\\\server\\share\\photos"},
        {"\\\\server\\share", "\\\\server\\share\\"},
        // Names the system would read in a path of its usual form stay as they are.
        {"C:\\Photos\\trip.", "C:\\Photos\\trip."},
        {"C:\\Photos\\trip \\", "C:\\Photos\\trip "},
        {"C:\\Photos\\...\\con", "C:\\Photos\\...\\con"},
        {"C:\\Photos\\nul\\..\\CON.jpg", "C:\\Photos\\CON.jpg"},
        // The system's own form, read back into the plain one.
        {"\\\\?\\C:\\Photos\\a. ", "C:\\Photos\\a. "},
        {"\\\\?\\UNC\\server\\share\\photos", "\\\\server\\share\\photos"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NormalFolderPath(c.given), c.expected) << c.given;
    }
}

TEST(NormalFolderPath, TakesARelativePathFromTheWorkingFolder) {
    const std::string working = WorkingFolder();
    ASSERT_FALSE(working.empty());
    const std::string base = working.back() == '\\' ? working : working + "\\";
    EXPECT_EQ(NormalFolderPath("photos"), base + "photos");
    EXPECT_EQ(NormalFolderPath(".\\photos\\2026\\.."), base + "photos");
    EXPECT_EQ(NormalFolderPath("."), working);
    EXPECT_EQ(NormalFolderPath(""), working);
}

TEST(NormalFolderPath, TakesARootedPathOnTheWorkingFoldersDrive) {
    const std::string working = WorkingFolder();
    ASSERT_GE(working.size(), 3u);
    EXPECT_EQ(NormalFolderPath("\\photos\\2026."), working.substr(0, 2) + "\\photos\\2026.");
}

// The form every file function is given: the whole path behind "\\?\", in which the
// system reads no name.
TEST(SystemPath, IsTheWholePathWithThePrefix) {
    struct Case {
        std::string given;
        std::wstring expected;
    };
    const Case cases[] = {
        {"C:\\", L"\\\\?\\C:\\"},
        {"C:\\Photos/wwws/1.html", L"\\\\?\\C:\\Photos\\wwws\\1.html"},
        {"C:\\\\wwws\\images\\1.jpg", L"\\\\?\\C:\\wwws\\images\\1.jpg"},
        {"C:\\Photos\\a.", L"\\\\?\\C:\\Photos\\a."},
        {"C:\\Photos\\b ", L"\\\\?\\C:\\Photos\\b "},
        {"C:\\Photos\\CON.jpg", L"\\\\?\\C:\\Photos\\CON.jpg"},
        {"C:\\Photos\\.\\x\\..\\nul", L"\\\\?\\C:\\Photos\\nul"},
        {"\\\\server\\share\\photos\\1.jpg", L"\\\\?\\UNC\\server\\share\\photos\\1.jpg"},
        {"\\\\?\\C:\\Photos\\a.", L"\\\\?\\C:\\Photos\\a."},
        {"\\\\?\\UNC\\server\\share\\x", L"\\\\?\\UNC\\server\\share\\x"},
        {"C:\\\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe\\", L"\\\\?\\C:\\\u0424\u043e\u0442\u043e"}, // Фото
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SystemPath(c.given), c.expected) << c.given;
    }
    // A path past MAX_PATH is whole all the same.
    const std::string deep = "C:\\" + std::string(200, 'a') + "\\" + std::string(200, 'b') + ".";
    EXPECT_EQ(SystemPath(deep), L"\\\\?\\" + Wide(deep));
    // A relative path is taken from the working folder.
    EXPECT_EQ(SystemPath("photos\\a."), L"\\\\?\\" + Wide(WorkingFolder()) +
                                            (WorkingFolder().back() == '\\' ? L"" : L"\\") +
                                            L"photos\\a.");
}

} // namespace
} // namespace vernisel
