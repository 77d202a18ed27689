#include "cli/System.h"

#include "utf16/SystemPath.h"
#include "utf16/Utf16.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <windows.h>

namespace vernisel::cli {

std::atomic<int> stopSignal{0};

namespace {

// Runs on a thread the system starts for the event.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        stopSignal.store(SIGINT);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // The process ends as soon as this returns: wait here while the work stops at
        // its next safe point and the program ends itself, within the few seconds the
        // system gives before it ends the process anyway.
        stopSignal.store(SIGTERM);
        Sleep(INFINITE);
        return TRUE;
    default:
        return FALSE;
    }
}

UINT savedOutputCodePage = 0;

void RestoreOutputCodePage() {
    SetConsoleOutputCP(savedOutputCodePage);
}

} // namespace

void CatchStopRequests() {
    // A program started with Ctrl+C ignored (start /b, a detached job) keeps ignoring it.
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

int Stopped() {
    std::fflush(stderr);
    return 128 + stopSignal.load();
}

void PrepareOutput() {
    // Our texts are UTF-8; a console shows them so while the program runs. A file or a
    // pipe gets the bytes as they are.
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    const bool errorIsConsole = GetConsoleMode(error, &mode) != 0;
    if (errorIsConsole || GetConsoleMode(output, &mode)) {
        const UINT codePage = GetConsoleOutputCP();
        if (codePage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
            savedOutputCodePage = codePage;
            std::atexit(RestoreOutputCodePage);
        }
    }
}

bool ProgressCanBeShown() {
    // A file, a pipe or NUL is not a console: GetConsoleMode fails on them.
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

bool TerminalTakesEscapes() {
    // The line needs no more of a console than going back to its start: blanks clear
    // the rest of it on every console. A console may report the virtual-terminal mode
    // without reading the sequences (Wine's window console shows them as they are), and
    // one before Windows 10 refuses the mode.
    return false;
}

void WriteError(std::string_view utf8) {
    // A console is given the characters: what it shows then does not hang on its output
    // code page, which not every console lets a program set. A file or a pipe gets the
    // UTF-8 bytes.
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(error, &mode) != 0) {
        std::fflush(stderr);
        const std::wstring wide = Wide(utf8);
        DWORD written = 0;
        if (WriteConsoleW(error, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) !=
            0) {
            return;
        }
    }
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
}

std::string FolderProblem(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(SystemPath(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? "" : std::strerror(ENOTDIR);
    }
    // The messages of the C library, as on other systems.
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_DRIVE:
        return std::strerror(ENOENT);
    case ERROR_ACCESS_DENIED:
        return std::strerror(EACCES);
    case ERROR_FILENAME_EXCED_RANGE:
        return std::strerror(ENAMETOOLONG);
    default:
        return std::strerror(EIO);
    }
}

void SetUpLanguage(const char* /*domain*/, const char* /*localeDir*/) {}

const char* Translate(const char* english) {
    return english;
}

const char* TranslatePlural(const char* one, const char* many, unsigned long n) {
    return n == 1 ? one : many;
}

} // namespace vernisel::cli
