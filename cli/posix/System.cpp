/*
 * Holds a stop request as a signal number in one atomic: the handler only stores it, the work
 * polls it, and Stopped ends the process by that same signal. Messages come from gettext, which
 * gives the English text until SetUpLanguage has set the locale and the catalogue folder.
 */
#include "cli/System.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <libintl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vernisel::cli {

std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

namespace {

extern "C" void OnStopSignal(int signo) {
    stopSignal.store(signo);
}

} // namespace

void CatchStopRequests() {
    for (const int signo : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        // With a null new action this call only reads the present handling.
        if (sigaction(signo, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        // Without SA_RESTART a stop signal could make a blocking read or write fail with EINTR
        // halfway through a file.
        action.sa_flags = SA_RESTART;
        sigaction(signo, &action, nullptr);
    }
}

int Stopped() {
    // Ends by the signal itself, as a program without a handler would, so that a shell
    // script that runs this stops too.
    const int signo = stopSignal.load();
    std::fflush(stderr);
    // With the handler still in place, raise would only store the number again and return.
    std::signal(signo, SIG_DFL);
    std::raise(signo);
    return 128 + signo;
}

void PrepareOutput() {}

bool ProgressCanBeShown() {
    return isatty(STDERR_FILENO) == 1;
}

bool TerminalTakesEscapes() {
    return true;
}

void WriteError(std::string_view utf8) {
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
}

std::string FolderProblem(const std::string& path) {
    struct stat st {};
    const bool there = stat(path.c_str(), &st) == 0;
    if (there && S_ISDIR(st.st_mode)) {
        return {};
    }
    // When stat succeeded on something other than a folder, errno says nothing about it, hence
    // ENOTDIR.
    return std::strerror(there ? ENOTDIR : errno);
}

void SetUpLanguage(const char* domain, const char* localeDir) {
    std::setlocale(LC_ALL, "");
    std::string folder = localeDir;
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        // readlink writes no terminating null, so the length bounds the text. A program at
        // /opt/a/prog gives /opt/a/locale.
        std::string beside(self, static_cast<std::size_t>(length));
        beside = beside.substr(0, beside.rfind('/') + 1) + "locale";
        struct stat st {};
        if (stat(beside.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            folder = beside;
        }
    }
    bindtextdomain(domain, folder.c_str());
    textdomain(domain);
}

const char* Translate(const char* english) {
    return gettext(english);
}

const char* TranslatePlural(const char* one, const char* many, unsigned long n) {
    return ngettext(one, many, n);
}

} // namespace vernisel::cli
