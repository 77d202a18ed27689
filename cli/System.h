#pragma once

// What the companion needs of its system, one implementation per system (posix/,
// win32/): the stop request, whether progress can be drawn, the folder check and the
// language.

#include <atomic>
#include <string>
#include <string_view>

namespace vernisel::cli {

// The stop request: 0 while none came, else the number of the signal that asks the
// work to stop at the next point where nothing is half done. POSIX: SIGINT, SIGTERM,
// SIGHUP. Windows: Ctrl+C and Ctrl+Break give SIGINT; closing the console, logging
// off and shutting down give SIGTERM.
extern std::atomic<int> stopSignal;

// Starts taking stop requests. A signal that was ignored when the program started
// (nohup, a background job of a script) stays ignored.
void CatchStopRequests();

// Ends the program after a stop by the signal that stopped it, so that what runs it
// stops too; the status a shell sees is 128 + the signal's number.
int Stopped();

// Makes standard output and standard error show UTF-8 text: on Windows a console is
// set to UTF-8 output (until the program ends).
void PrepareOutput();

// True when standard error is a terminal that can show a line redrawn in place.
bool ProgressCanBeShown();

// True when that terminal reads escape sequences: a POSIX terminal. A Windows console
// gets a line redrawn with "\r" and blanks alone: not every console reads them (those
// before Windows 10, Wine's window console), and some say they do when they do not.
bool TerminalTakesEscapes();

// Writes UTF-8 text to standard error as it is; on a Windows console as the characters
// they are, whatever its code page.
void WriteError(std::string_view utf8);

// "" when path is a folder, else why not, in the system's words ("No such file or
// directory", "Not a directory").
std::string FolderProblem(const std::string& path);

// Takes the locale from the environment and finds the translations of domain's
// messages: beside the program in a build that is not installed (the build puts them
// in locale/ there), else in localeDir, where the package installs them. On Windows
// the messages stay in English: there is no message catalogue there.
void SetUpLanguage(const char* domain, const char* localeDir);

// A message in the user's language (english when there is no translation). A
// translation of a format takes the same arguments as the English one.
[[gnu::format_arg(1)]] const char* Translate(const char* english);
// The form of a message for the count n, in the user's language.
[[gnu::format_arg(1)]] [[gnu::format_arg(2)]] const char*
TranslatePlural(const char* one, const char* many, unsigned long n);

} // namespace vernisel::cli
