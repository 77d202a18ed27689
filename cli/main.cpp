// vernisel-album: the album the windows make, made from the command line, for scripts
// and for machines with no display. It lists and imports the source folder as the
// folder window does and writes the start page and the image pages as the collection
// window does, with the same builder calls, so every file holds the same bytes.

#include "builder/CountConversion.h"
#include "builder/Errors.h"
#include "builder/ImageImport.h"
#include "builder/ImagePages.h"
#include "builder/Paths.h"
#include "builder/StartPage.h"
#include "cli/ProgressLine.h"
#include "cli/System.h"
#include "listing/FileListing.h"
#include "vernisel/Version.h"

#include <cstdio>
#include <exception>
#include <getopt.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace vernisel;

constexpr char kProgram[] = "vernisel-album";

// Exit statuses; a stop by signal ends by that signal instead (see Stopped).
constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kWrongCommandLine = 2;

constexpr char kUsage[] = R"(Usage: vernisel-album [OPTIONS] SOURCE DEST
Makes the album the Vernisel windows make, with no window: copies every file of
SOURCE, in name order, to DEST/wwws/images/1.jpg, 2.jpg, ... (an image already
there is never replaced), then writes the start page DEST/index.html and the image
pages DEST/wwws/1.html ... N.html.

  --count TEXT    the number of photographs, as typed into the count field of the
                  collection window (default: the number of files in SOURCE)
  --pictures      a start page with a thumbnail of every hundredth image
                  (default: without pictures)
  --import-only   copy the images only; write no pages
  --pages-only    write the start page and the image pages only; copy nothing
  --quiet         no progress line
  --help          show this help and end
  --version       show the version and end

SOURCE and DEST are existing folders. They are taken as the folder lists of the
windows give them: a relative path from the working folder, "." and ".." worked
out by name, no final "/" but for the root.

Progress goes to standard error when that is a terminal; errors always do.
Exit status: 0 when all was done, 1 when something failed, 2 for a wrong command
line. SIGINT, SIGTERM and SIGHUP stop the work as Cancel does in the windows (no
file is left in part); the program then ends by that signal, which a shell
reports as status 128 + the signal's number (130 for SIGINT, 143 for SIGTERM).
)";

using cli::stopSignal;

struct Options {
    std::string source;
    std::string dest;
    std::optional<std::string> count;
    bool pictures = false;
    bool importOnly = false;
    bool pagesOnly = false;
    bool quiet = false;
};

int WrongCommandLine(const std::string& message) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kProgram,
                 message.c_str(), kProgram);
    return kWrongCommandLine;
}

// Reads the command line into options; returns an exit status when the program should
// end at once (help, version, a wrong command line).
std::optional<int> ParseCommandLine(int argc, char** argv, Options& options) {
    enum { kCount = 1, kPictures, kImportOnly, kPagesOnly, kQuiet, kHelp, kShowVersion };
    static const option kLong[] = {
        {"count", required_argument, nullptr, kCount},
        {"pictures", no_argument, nullptr, kPictures},
        {"import-only", no_argument, nullptr, kImportOnly},
        {"pages-only", no_argument, nullptr, kPagesOnly},
        {"quiet", no_argument, nullptr, kQuiet},
        {"help", no_argument, nullptr, kHelp},
        {"version", no_argument, nullptr, kShowVersion},
        {nullptr, 0, nullptr, 0},
    };
    opterr = 0; // the messages below are ours
    for (;;) {
        const int c = getopt_long(argc, argv, ":", kLong, nullptr);
        if (c == -1) {
            break;
        }
        switch (c) {
        case kCount:
            options.count = optarg;
            break;
        case kPictures:
            options.pictures = true;
            break;
        case kImportOnly:
            options.importOnly = true;
            break;
        case kPagesOnly:
            options.pagesOnly = true;
            break;
        case kQuiet:
            options.quiet = true;
            break;
        case kHelp:
            std::fputs(kUsage, stdout);
            return std::fflush(stdout) == 0 ? kDone : kFailed;
        case kShowVersion:
            std::printf("%s (Vernisel) %s\n", kProgram, kVersion);
            return std::fflush(stdout) == 0 ? kDone : kFailed;
        case ':':
            return WrongCommandLine(std::string("option '") + argv[optind - 1] + "' needs a value");
        default:
            // optopt names a short option; a long one is the argument just read.
            return WrongCommandLine("unknown option '" +
                                    (optopt != 0 ? std::string{'-', static_cast<char>(optopt)}
                                                 : std::string(argv[optind - 1])) +
                                    "'");
        }
    }
    const int operands = argc - optind;
    if (operands != 2) {
        return WrongCommandLine(operands < 2 ? "SOURCE and DEST folders are needed"
                                             : "only SOURCE and DEST are taken, not '" +
                                                   std::string(argv[optind + 2]) + "'");
    }
    options.source = argv[optind];
    options.dest = argv[optind + 1];
    if (options.source.empty() || options.dest.empty()) {
        return WrongCommandLine("a folder name is empty");
    }
    if (options.importOnly && options.pagesOnly) {
        return WrongCommandLine("--import-only and --pages-only exclude each other");
    }
    if (options.importOnly && (options.count || options.pictures)) {
        return WrongCommandLine("--import-only writes no pages: --count and --pictures do "
                                "not apply");
    }
    return std::nullopt;
}

int Run(const Options& options) {
    const bool shown = !options.quiet && cli::ProgressCanBeShown();
    ProgressLine progress(shown, stopSignal);
    const auto say = [&](const std::string& message) {
        progress.Say(std::string(kProgram) + ": " + message);
    };

    // The folder lists can only stand at a folder that is there.
    const std::string source = NormalFolderPath(options.source);
    const std::string dest = NormalFolderPath(options.dest);
    for (const auto& [given, path] :
         {std::pair{&options.source, &source}, {&options.dest, &dest}}) {
        if (const std::string problem = cli::FolderProblem(*path); !problem.empty()) {
            say(*given + ": " + problem);
            return kFailed;
        }
    }

    bool failed = false;
    std::vector<std::string> files;
    if (!options.pagesOnly || !options.count) {
        files = ListSourceFiles(source);
    }
    const std::string countText = options.count ? *options.count : std::to_string(files.size());

    if (!options.pagesOnly) {
        progress.Stage("Копирование изображений", true, shown ? cli::TotalSize(source, files) : 0);
        const ImportReport report = ImportImages(source, dest, files, &progress);
        progress.Finish();
        for (const ImportProblem& problem : report.failed) {
            say(SourcePath(source, problem.name) + " (" + std::to_string(problem.number) +
                ".jpg): " + std::string(DescribeFailure(problem.reason)));
        }
        failed = !report.failed.empty();
    }
    if (stopSignal.load() != 0) {
        return cli::Stopped();
    }
    if (options.importOnly) {
        return failed ? kFailed : kDone;
    }

    try {
        // As the collection window: the start page first, then the count converted
        // for the pages, so that a count that does not convert still gets its start
        // page when it has no pictures.
        progress.Stage("Создание index.html", false);
        WriteStartPage(dest, countText, options.pictures, &progress);
        progress.Finish();
        const std::int32_t count = StrToInt(countText);
        progress.Stage("Создание страниц", true);
        GenerateImagePages(dest, count, &progress);
        progress.Finish();
    } catch (const WorkCancelled&) {
        progress.Finish();
        return cli::Stopped();
    } catch (const BuildError& error) {
        progress.Finish();
        say(error.what());
        return kFailed;
    }
    // A signal that came after the last check still means: stop what runs this.
    if (stopSignal.load() != 0) {
        return cli::Stopped();
    }
    return failed ? kFailed : kDone;
}

} // namespace

int main(int argc, char** argv) {
    cli::PrepareOutput();
    Options options;
    if (const std::optional<int> status = ParseCommandLine(argc, argv, options)) {
        return *status;
    }
    cli::CatchStopRequests();
    try {
        return Run(options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", kProgram, error.what());
        return kFailed;
    }
}
