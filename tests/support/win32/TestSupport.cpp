// The test support on Windows: paths are UTF-8 and reach the system as UTF-16, the
// reference for Windows-1251 is the system's own converter.
#include "support/TestSupport.h"

#include "builder/Errors.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <windows.h>

namespace vernisel::test {
namespace {

// On Windows a path's native string is UTF-16, so building a path through FsPath does the
// conversion the W functions below need.
std::wstring Wide(std::string_view utf8) {
    const std::filesystem::path path = FsPath(std::string(utf8));
    return path.native();
}

// Nanoseconds since 1970 of a FILETIME (100 ns steps since 1601).
std::int64_t UnixNanoseconds(const FILETIME& time) {
    // The low half is unsigned, so widening it for the OR cannot spread a sign bit over the high
    // half.
    const std::int64_t ticks =
        (static_cast<std::int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    // The constant is the span from 1601 to 1970 in 100 ns steps. It has to go before the
    // multiplication: a present-day count since 1601 times 100 would not fit in 64 signed bits.
    return (ticks - 116444736000000000) * 100;
}

// The reverse for whole seconds: 978307200 becomes 9783072000000000 steps since 1970 and
// 126227808000000000 since 1601, then is split into two 32-bit halves.
FILETIME FileTimeOf(std::int64_t unixSeconds) {
    const std::int64_t ticks = unixSeconds * 10000000 + 116444736000000000;
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(ticks);
    time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return time;
}

// Code pages by the names the tests give them: "UTF-8", "CP1251", "WINDOWS-1251".
UINT CodePage(const char* name) {
    std::string upper(name);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "UTF-8" || upper == "UTF8")
        return CP_UTF8;
    for (const char* prefix : {"CP", "WINDOWS-"}) {
        // Searching backwards from position 0 can only match at the start. "cp1251" is
        // upper-cased, loses "CP" and gives 1251; "windows-1251" gives the same.
        if (upper.rfind(prefix, 0) == 0)
            return static_cast<UINT>(std::stoul(upper.substr(std::strlen(prefix))));
    }
    throw std::runtime_error(std::string("no converter for ") + name);
}

} // namespace

std::filesystem::path FsPath(const std::string& path) {
    // The char8_t string makes the library read the bytes as UTF-8; a plain narrow string would be
    // taken in the system's code page.
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

TempFolder::TempFolder() {
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path folder =
            base / ("vernisel-test-" + std::to_string(random() % 1000000000u));
        // Creating fails when the name exists, so success means that this object made the folder
        // and may delete it later. Any other failure uses up attempts too, until the throw below.
        if (CreateDirectoryW(folder.c_str(), nullptr)) {
            const std::u8string utf8 = folder.u8string();
            path_.assign(utf8.begin(), utf8.end());
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed deletion, such as a file still held open, from
    // throwing out of the destructor.
    std::filesystem::remove_all(FsPath(path_), ignored);
}

std::string TempFolder::At(std::string_view relative) const {
    return path_ + "\\" + std::string(relative);
}

std::string TestDataPath(std::string_view name) {
    return std::string(VERNISEL_TEST_DATA_DIR) + "/" + std::string(name);
}

std::string ReadFile(const std::string& path) {
    // Binary mode keeps CR LF pairs and 0x1A bytes as they are in the file.
    std::ifstream in(FsPath(path), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream bytes;
    // An empty file sets the fail bit on the string stream here, but its text is still the right
    // empty string.
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing brings buffered bytes out before the check, so a failed open, write or flush ends
    // in the same exception.
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

void MakeFolder(const std::string& path) {
    // Makes one level only: the parent must exist, and a folder already there counts as a failure.
    if (!CreateDirectoryW(Wide(path).c_str(), nullptr))
        throw std::runtime_error("cannot make the folder " + path);
}

bool Exists(const std::string& path) {
    // True for files and folders alike; any failure to read the attributes counts as absence.
    return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Names of the direct entries only, files and folders, sorted by the set so that the order of the
// disk does not matter.
std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(FsPath(folder))) {
        const std::u8string name = entry.path().filename().u8string();
        names.emplace(name.begin(), name.end());
    }
    return names;
}

FileIdentity IdentityOf(const std::string& path) {
    // Attribute access with full sharing opens files that others hold open, and the backup flag is
    // what lets a folder be opened.
    HANDLE file = CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open " + path);
    BY_HANDLE_FILE_INFORMATION info{};
    const BOOL got = GetFileInformationByHandle(file, &info);
    // Closed before the result is looked at, so the throw leaks no handle.
    CloseHandle(file);
    if (!got)
        throw std::runtime_error("cannot look at " + path);
    return {(static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
            UnixNanoseconds(info.ftLastWriteTime), info.dwFileAttributes & FILE_ATTRIBUTE_READONLY};
}

void MakeOld(const std::string& path) {
    HANDLE file = CreateFileW(Wide(path).c_str(), FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const FILETIME old = FileTimeOf(978307200); // 2001-01-01
    // The null leaves the creation time alone; last access and last write are both set.
    const bool set = file != INVALID_HANDLE_VALUE && SetFileTime(file, nullptr, &old, &old);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    if (!set)
        throw std::runtime_error("cannot set the times of " + path);
}

// Gives the message of a CreateFileError, or an empty string when the call succeeds. Other
// exceptions pass through to the caller.
std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const CreateFileError& error) {
        return error.what();
    }
    return {};
}

std::optional<std::string> Iconv(const char* to, const char* from, std::string_view in) {
    const UINT fromPage = CodePage(from);
    const UINT toPage = CodePage(to);
    // The converter returns 0 for an empty input, which would look like a failure below. Unknown
    // code page names have thrown by now, even for empty text.
    if (in.empty())
        return std::string();
    const int inSize = static_cast<int>(in.size());
    // Each direction runs twice, first for the length and then for the data. Invalid input bytes
    // give length 0 and so no result.
    const int wideLength =
        MultiByteToWideChar(fromPage, MB_ERR_INVALID_CHARS, in.data(), inSize, nullptr, 0);
    if (wideLength == 0)
        return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(fromPage, MB_ERR_INVALID_CHARS, in.data(), inSize, wide.data(), wideLength);
    // A character the target has not is a failure, not a look-alike.
    BOOL lost = FALSE;
    // For UTF-8 the system refuses both the lost-character flag and the no-best-fit option, so
    // they go only with other targets. There "é" to 1251 sets the flag and gives no result.
    BOOL* lostFlag = toPage == CP_UTF8 ? nullptr : &lost;
    const DWORD flags = toPage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int outLength =
        WideCharToMultiByte(toPage, flags, wide.data(), wideLength, nullptr, 0, nullptr, lostFlag);
    if (outLength == 0 || lost)
        return std::nullopt;
    std::string out(static_cast<std::size_t>(outLength), '\0');
    WideCharToMultiByte(toPage, flags, wide.data(), wideLength, out.data(), outLength, nullptr,
                        lostFlag);
    return out;
}

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied before the variable is changed, since the change may invalidate the
    // pointer.
    if (const char* old = std::getenv(name))
        saved_ = old;
    // An empty value removes the variable from the C runtime's environment.
    _putenv_s(name, value ? value->c_str() : "");
}

ScopedEnv::~ScopedEnv() {
    // An unset variable is removed again. Nested scopes on one name must end in reverse order to
    // bring back the first value.
    _putenv_s(name_.c_str(), saved_ ? saved_->c_str() : "");
}

} // namespace vernisel::test
