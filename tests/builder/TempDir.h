#pragma once

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <string_view>

namespace vernisel::test {

// A fresh folder for each test, removed with everything in it afterwards. Paths
// are handed to the builder as plain strings, the way the folder lists give them.
class TempDirTest : public ::testing::Test {
protected:
    TempDirTest();
    ~TempDirTest() override;

    // The folder itself, without a trailing separator.
    const std::string& Dir() const { return dir_; }
    // Dir() + "/" + relative.
    std::string At(std::string_view relative) const;

private:
    std::string dir_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::string_view bytes);
bool Exists(const std::string& path);
// The names in a folder, hidden ones included.
std::set<std::string> Entries(const std::string& folder);

// The message of the "Cannot create file" error the call raised, or "" when it raised
// nothing.
std::string ErrorOf(const std::function<void()>& call);

// Sets the largest file this process may write, for as long as it lives: writes
// beyond it fail with EFBIG, which stands in for a full disk (even root is bound
// by it). SIGXFSZ is ignored meanwhile so that the failure is an error return.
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
