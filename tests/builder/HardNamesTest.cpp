// Names that Windows reads in a path of its usual form (a final dot or blank dropped, a
// device name such as "CON" or "nul" taken for the device) are files like any other to
// the builder: copied, pages written into a collection folder so named, and a file of
// such a name that cannot be read is told as unreadable, not as gone. On POSIX systems
// these are ordinary names, and the tests hold there too.
#include "builder/ImageImport.h"
#include "builder/ImagePages.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#ifdef _WIN32
#include <algorithm>
#include <windows.h>
#endif

namespace vernisel {
namespace {

const std::vector<std::string> kHardNames = {
    "a.", "b ", "CON.jpg", "nul", "aux.txt", "dots...", "e. .jpg", "LPT1", "ordinary.jpg",
};

#ifdef _WIN32
// The path in the form that keeps every name, made here by hand rather than by the
// builder's own function.
std::wstring AsIs(const std::string& path) {
    std::wstring wide = test::FsPath(path).native();
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    return L"\\\\?\\" + wide;
}

HANDLE OpenAsIs(const std::string& path, DWORD access, DWORD share, DWORD disposition) {
    return ::CreateFileW(AsIs(path).c_str(), access, share, nullptr, disposition, 0, nullptr);
}

void Put(const std::string& path, const std::string& bytes) {
    const HANDLE file = OpenAsIs(path, GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    EXPECT_TRUE(
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    EXPECT_EQ(written, bytes.size());
    ::CloseHandle(file);
}

void MakeFolder(const std::string& path) {
    ASSERT_TRUE(::CreateDirectoryW(AsIs(path).c_str(), nullptr)) << path;
}

bool IsFile(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(AsIs(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Removes what is in folder through the same form: the standard library's removal
// would not find these names, and would go round in circles over them.
void RemoveContents(const std::string& folder) {
    WIN32_FIND_DATAW entry;
    const HANDLE find = ::FindFirstFileW((AsIs(folder) + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return;
    std::vector<std::pair<std::string, bool>> found;
    do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..") {
            const std::filesystem::path path = test::FsPath(folder) / name;
            const std::u8string utf8 = path.u8string();
            found.emplace_back(std::string(utf8.begin(), utf8.end()),
                               (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
        }
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
    for (const auto& [path, isFolder] : found) {
        if (isFolder) {
            RemoveContents(path);
            ::RemoveDirectoryW(AsIs(path).c_str());
        } else {
            ::DeleteFileW(AsIs(path).c_str());
        }
    }
}
#else
void Put(const std::string& path, const std::string& bytes) {
    test::WriteFile(path, bytes);
}

void MakeFolder(const std::string& path) {
    std::filesystem::create_directory(path);
}

bool IsFile(const std::string& path) {
    return std::filesystem::is_regular_file(path);
}

void RemoveContents(const std::string&) {}
#endif

class HardNames : public test::TempDirTest {
protected:
    void TearDown() override { RemoveContents(Dir()); }
};

TEST_F(HardNames, AreCopiedAsAnyOtherName) {
    const std::string source = At("photos");
    const std::string dest = At("album");
    MakeFolder(source);
    MakeFolder(dest);
    for (const std::string& name : kHardNames)
        Put(source + "/" + name, "bytes of " + name);
    const ImportReport report = ImportImages(source, dest, kHardNames);
    EXPECT_TRUE(report.failed.empty()) << report.failed.front().name;
    EXPECT_EQ(report.copied, kHardNames.size());
    for (std::size_t k = 1; k <= kHardNames.size(); ++k) {
        EXPECT_EQ(test::ReadFile(dest + "/wwws/images/" + std::to_string(k) + ".jpg"),
                  "bytes of " + kHardNames[k - 1]);
    }
}

// A collection folder whose own name ends in a dot or a blank gets its images and pages
// there, not in a folder of the name without them.
TEST_F(HardNames, CollectionFolderOfSuchANameHoldsTheAlbum) {
    for (const std::string name : {"album.", "album "}) {
        SCOPED_TRACE(name);
        const std::string source = At("photos " + name);
        const std::string dest = At(name);
        MakeFolder(source);
        MakeFolder(dest);
        Put(source + "/" + "CON.jpg", "console");
        EXPECT_TRUE(ImportImages(source, dest, {"CON.jpg"}).failed.empty());
        GenerateImagePages(dest, 1);
        EXPECT_TRUE(IsFile(dest + "/wwws/images/1.jpg"));
        EXPECT_TRUE(IsFile(dest + "/wwws/1.html"));
        EXPECT_FALSE(IsFile(At("album") + "/wwws/1.html"));
    }
}

// A file that another program holds with no sharing cannot be read, and says so.
TEST_F(HardNames, OneThatCannotBeReadIsUnreadableNotGone) {
#ifndef _WIN32
    GTEST_SKIP() << "POSIX systems have no sharing modes to keep a reader out";
#else
    const std::string source = At("photos");
    const std::string dest = At("album");
    MakeFolder(source);
    MakeFolder(dest);
    for (const std::string name : {"a.", "b ", "CON.jpg"}) {
        SCOPED_TRACE(name);
        Put(source + "/" + name, "held");
        const HANDLE held =
            OpenAsIs(source + "/" + name, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        const ImportReport report = ImportImages(source, dest, {name});
        ::CloseHandle(held);
        ASSERT_EQ(report.failed.size(), 1u);
        EXPECT_EQ(report.failed[0].reason, CopyFailure::Unreadable);
    }
#endif
}

} // namespace
} // namespace vernisel
