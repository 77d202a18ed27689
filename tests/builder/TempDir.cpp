/*
 * Gives the builder's tests a private folder, small file helpers and a way to make writes fail.
 * The fixture creates its folder on construction and removes it on destruction, so tests share no
 * files. Read and write problems in the helpers are thrown, so a broken setup does not pass for a
 * result of the code under test.
 */
#include "TempDir.h"

#include "builder/Errors.h"

#include <csignal>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

namespace vernisel::test {

TempDirTest::TempDirTest() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vernisel-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so the pattern must be a writable string and
    // holds the real name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
}

TempDirTest::~TempDirTest() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

std::string TempDirTest::At(std::string_view relative) const {
    return dir_ + "/" + std::string(relative);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings out errors that buffering would otherwise hide until the destructor,
    // which reports nothing.
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

bool Exists(const std::string& path) {
    std::error_code ignored;
    // The link itself is looked at, so a dangling symlink counts as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

FileSizeLimit::FileSizeLimit(std::size_t bytes) {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    oldLimit_ = limit.rlim_cur;
    // Only the soft limit moves; the hard one stays, so the destructor may raise it again.
    limit.rlim_cur = bytes;
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::runtime_error("setrlimit failed");
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = oldLimit_;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler_);
}

std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const CreateFileError& error) {
        return error.what();
    }
    return {};
}

} // namespace vernisel::test
