/*
 * Wraps POSIX and standard library calls for tests, turning most refusals into exceptions so that
 * a broken setup ends the test at once. The classes change something outside themselves (a folder
 * on disk, the environment, a process limit) in the constructor and put it back in the destructor.
 * Those that change the environment or the limit affect the whole process, and nested ones must
 * end in reverse order.
 */
#include "support/TestSupport.h"

#include "builder/Errors.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iconv.h>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vernisel::test {

TempFolder::TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vernisel-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so pattern holds the real path
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // By bytes: entries whose names are not UTF-8 go too.
    std::error_code ignored;
    // The error_code overload, since a throw from a destructor would end the test program.
    std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::At(std::string_view relative) const {
    return path_ + "/" + std::string(relative);
}

std::string TestDataPath(std::string_view name) {
    return std::string(VERNISEL_TEST_DATA_DIR) + "/" + std::string(name);
}

std::filesystem::path FsPath(const std::string& path) {
    return std::filesystem::path(path);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    // In one piece, not byte by byte: the fault tests read many megabytes.
    std::ostringstream bytes;
    // An empty file sets failbit on bytes, which does no harm: str() still gives "".
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Buffered bytes may reach the disk only here; left to the destructor, a failed write would go
    // unnoticed.
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

void MakeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) != 0)
        throw std::runtime_error("cannot make the folder " + path);
}

bool Exists(const std::string& path) {
    std::error_code ignored;
    // symlink_status looks at the link itself. A path that cannot be examined counts as absent.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

FileIdentity IdentityOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw std::runtime_error("cannot stat " + path);
    // The mask drops the file type and keeps the permission, set-id and sticky bits.
    return {st.st_ino, std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec,
            st.st_mode & 07777u};
}

void MakeOld(const std::string& path) {
    const timespec times[2] = {{978307200, 0}, {978307200, 0}}; // 2001-01-01
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        throw std::runtime_error("cannot set the times of " + path);
}

std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const CreateFileError& error) {
        // Other exception types pass through to the test.
        return error.what();
    }
    return {};
}

std::optional<std::string> Iconv(const char* to, const char* from, std::string_view in) {
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("no converter from ") + from + " to " + to);
    std::string input(in);
    // Four output bytes per input byte, plus four: 2 bytes of input get room for 12.
    std::string output(in.size() * 4 + 4, '\0');
    char* inPtr = input.data();
    std::size_t inLeft = input.size();
    char* outPtr = output.data();
    std::size_t outLeft = output.size();
    const std::size_t r = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    ::iconv_close(cd);
    // Malformed or cut-off input ends here too, as does output that outgrows the buffer.
    if (r == static_cast<std::size_t>(-1))
        return std::nullopt;
    output.resize(output.size() - outLeft);
    return output;
}

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // Copied before setenv, which may invalidate the pointer. An empty value is saved as such,
    // apart from an unset one.
    if (const char* old = std::getenv(name))
        saved_ = old;
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (saved_)
        ::setenv(name_.c_str(), saved_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

FileSizeLimit::FileSizeLimit(std::size_t bytes) {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    oldLimit_ = limit.rlim_cur;
    // Only the soft limit drops; with the hard one untouched, the destructor may raise it again
    // without privileges.
    limit.rlim_cur = bytes;
    // Before the limit takes effect, as the signal's default action ends the process.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::runtime_error("setrlimit failed");
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = oldLimit_;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Last, once the old limit is back.
    std::signal(SIGXFSZ, oldHandler_);
}

} // namespace vernisel::test
