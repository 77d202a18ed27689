#pragma once

// What the tests of every layer share: a temporary folder per test, reading and
// writing whole files, the fixtures of tests/data, an environment variable or a file
// size limit for one test, and glibc's converter as a reference for Windows-1251.
// Plain C++: the builder's tests use it without Qt.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace vernisel::test {

// A fresh folder, removed with everything in it when the object goes. Paths are plain
// strings of the file system's bytes, the way the folder lists give them.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder itself, without a trailing separator.
    const std::string& Path() const { return path_; }
    // Path() + "/" + relative.
    std::string At(std::string_view relative) const;
    std::string operator/(std::string_view relative) const { return At(relative); }

private:
    std::string path_;
};

// A fixture with a fresh folder for each test.
class TempDirTest : public ::testing::Test {
protected:
    const std::string& Dir() const { return folder_.Path(); }
    std::string At(std::string_view relative) const { return folder_.At(relative); }

private:
    TempFolder folder_;
};

// The path of a fixture in tests/data, e.g. TestDataPath("stray-bytes-between-markers.jpg").
std::string TestDataPath(std::string_view name);

// The path the standard library's file functions take for one of these path strings:
// the bytes as they are on POSIX, the UTF-8 they are on Windows.
std::filesystem::path FsPath(const std::string& path);

// Whole files; each throws (and so fails the test) when the file system refuses.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::string_view bytes = "x");
// Makes one folder; its parent must exist and the folder itself must not.
void MakeFolder(const std::string& path);
// True when there is an entry of that name, a dangling symlink included.
bool Exists(const std::string& path);
// The names in a folder, hidden ones included.
std::set<std::string> Entries(const std::string& folder);

// What shows whether a file was written again: its inode, modification time and
// permission bits (a symlink followed); on Windows its file index, last write time and
// read-only attribute. Throws when there is no such file.
struct FileIdentity {
    std::uint64_t inode = 0;
    std::int64_t modified = 0; // nanoseconds since 1970
    unsigned mode = 0;
    bool operator==(const FileIdentity&) const = default;
};
FileIdentity IdentityOf(const std::string& path);
// Sets the file's access and modification time to one long past, which any write would
// change.
void MakeOld(const std::string& path);

// The message of the "Cannot create file" error the call raised, or "" when it raised
// nothing.
std::string ErrorOf(const std::function<void()>& call);

// glibc's converter (on Windows the system's), a reference written independently of
// the program's: `in` converted from one character set to another, or nullopt when a
// character does not fit.
std::optional<std::string> Iconv(const char* to, const char* from, std::string_view in);
// The Windows-1251 bytes of a UTF-8 text, by that reference; throws when it does not fit.
std::string Cp1251(std::string_view utf8);

// Sets (or with nullopt, unsets) an environment variable and puts it back afterwards.
// On Windows an empty value unsets it too.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

// Sets the largest file this process may write, for as long as it lives: writes
// beyond it fail with EFBIG, which stands in for a full disk (even root is bound
// by it). SIGXFSZ is ignored meanwhile so that the failure is an error return.
// POSIX only: Windows has no such limit.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::size_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long long oldLimit_;
    void (*oldHandler_)(int);
};

} // namespace vernisel::test
