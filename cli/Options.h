#pragma once

// The companion's command line: its options, its help, its exit statuses.

#include <optional>
#include <string>

namespace vernisel::cli {

constexpr char kProgram[] = "vernisel-album";

// Exit statuses; a stop by signal ends by that signal instead (Stopped in System.h).
constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kWrongCommandLine = 2;

struct Options {
    std::string source{};
    std::string dest{};
    std::optional<std::string> count{}; // the text of --count, which converts to 1 or more
    bool pictures = false;
    bool importOnly = false;
    bool pagesOnly = false;
    bool quiet = false;
    bool keepGoing = false;
    bool noSpaceCheck = false;
    bool forceCount = false; // keep a --count that differs from the images of the album
};

// What a command line comes to: the options to run with, or an end at once (help,
// version, a wrong command line) with its status and what to print.
struct CommandLine {
    Options options;
    std::optional<int> endStatus; // set when the program ends without doing anything
    std::string output;           // for standard output: the help or the version
    std::string errors;           // for standard error: what is wrong, and where to look
};

// Reads a command line, its messages in the user's language. Nothing on disk is looked
// at. A --count that the collection window's conversion refuses, or one below 1, is a
// wrong command line, found before anything is copied. getopt_long may reorder argv.
CommandLine ReadCommandLine(int argc, char** argv);

// Prints what the command line's end says to print; the status to end with (kFailed
// when the help or the version could not be written).
int EndAt(const CommandLine& line);

// The help, in the user's language.
const char* Usage();

} // namespace vernisel::cli
