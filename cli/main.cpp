// vernisel-album: the album the windows make, made from the command line, for scripts
// and for machines with no display. It lists and imports the source folder as the
// folder window does and writes the start page and the image pages as the collection
// window does, through the builder's one album sequence, so every file holds the same
// bytes.

#include "builder/AlbumSequence.h"
#include "builder/Errors.h"
#include "builder/Paths.h"
#include "builder/ProgressTexts.h"
#include "cli/ProgressLine.h"
#include "cli/System.h"
#include "listing/FileListing.h"
#include "vernisel/Version.h"

#include <algorithm>
#include <csignal>
#include <cstdarg>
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

// The messages are in the user's language: English as written here, and the
// translations of cli/po/ where the locale asks for one.
// A translation keeps the English message's format, so the compiler checks the
// arguments of Format(Tr("..."), ...) against the English.
[[gnu::format_arg(1)]] const char* Tr(const char* english) {
    return cli::Translate(english);
}

[[gnu::format(gnu_printf, 1, 2)]] std::string Format(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(static_cast<std::size_t>(std::max(size, 0)), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

const char* Usage() {
    return Tr(R"(Usage: vernisel-album [OPTIONS] SOURCE DEST
Makes the album the Vernisel windows make, with no window: copies every file of
SOURCE, in name order, to DEST/wwws/images/1.jpg, 2.jpg, ... (an image already
there is never replaced), then writes the start page DEST/index.html and the image
pages DEST/wwws/1.html ... N.html.

  --count TEXT        the number of photographs, as typed into the count field of
                      the collection window (default: the number of files in SOURCE)
  --pictures          a start page with a thumbnail of every hundredth image
                      (default: without pictures)
  --import-only       copy the images only; write no pages
  --pages-only        write the start page and the image pages only; copy nothing
  --keep-going        write the pages even when some files could not be copied
  --no-space-check    start copying even when the files will not all fit on the
                      disk of DEST
  --quiet             no progress line
  -h, --help          show this help and end
  --version           show the version and end

SOURCE and DEST are existing folders. They are taken as the folder lists of the
windows give them: a relative path from the working folder, "." and ".." worked
out by name, no final "/" but for the root.

Before copying, the size of the files not yet in the album is compared with the
free space of DEST's disk; when they will not fit, nothing is copied. When some
files could not be copied, the pages are not written and the program says how to
go on. Progress goes to standard error when that is a terminal; errors always do.
Exit status: 0 when all was done, 1 when something failed, 2 for a wrong command
line. SIGINT, SIGTERM and SIGHUP stop the work as Cancel does in the windows (no
file is left in part); the program says what was done and then ends by that
signal, which a shell reports as status 128 + the signal's number (130 for
SIGINT, 143 for SIGTERM). Running the same command again completes the album.
)");
}

using cli::stopSignal;

// The name of a stop signal as a shell writes it.
const char* SignalName(int signo) {
    switch (signo) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
#ifdef SIGHUP
    case SIGHUP:
        return "SIGHUP";
#endif
    default:
        return "?";
    }
}

// Says that the run was stopped and what was done (done of total of what), then ends
// the program by the signal that stopped it, so that a shell script that runs it
// stops too, as it would for a program without a handler.
int Stopped(ProgressLine& progress, const std::string& done) {
    progress.Say(std::string(kProgram) + ": " +
                 Format(Tr("stopped by %s: %s; run the same command again to complete the "
                           "album"),
                        SignalName(stopSignal.load()), done.c_str()));
    return cli::Stopped();
}

struct Options {
    std::string source;
    std::string dest;
    std::optional<std::string> count;
    bool pictures = false;
    bool importOnly = false;
    bool pagesOnly = false;
    bool quiet = false;
    bool keepGoing = false;
    bool noSpaceCheck = false;
};

int WrongCommandLine(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
    std::fprintf(stderr, Tr("Try '%s --help' for more information.\n"), kProgram);
    return kWrongCommandLine;
}

// Reads the command line into options; returns an exit status when the program should
// end at once (help, version, a wrong command line).
std::optional<int> ParseCommandLine(int argc, char** argv, Options& options) {
    enum {
        kCount = 1,
        kPictures,
        kImportOnly,
        kPagesOnly,
        kKeepGoing,
        kNoSpaceCheck,
        kQuiet,
        kHelp = 'h',
        kShowVersion = 256
    };
    static const option kLong[] = {
        {"count", required_argument, nullptr, kCount},
        {"pictures", no_argument, nullptr, kPictures},
        {"import-only", no_argument, nullptr, kImportOnly},
        {"pages-only", no_argument, nullptr, kPagesOnly},
        {"keep-going", no_argument, nullptr, kKeepGoing},
        {"no-space-check", no_argument, nullptr, kNoSpaceCheck},
        {"quiet", no_argument, nullptr, kQuiet},
        {"help", no_argument, nullptr, kHelp},
        {"version", no_argument, nullptr, kShowVersion},
        {nullptr, 0, nullptr, 0},
    };
    opterr = 0; // the messages below are ours
    for (;;) {
        const int c = getopt_long(argc, argv, ":h", kLong, nullptr);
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
        case kKeepGoing:
            options.keepGoing = true;
            break;
        case kNoSpaceCheck:
            options.noSpaceCheck = true;
            break;
        case kQuiet:
            options.quiet = true;
            break;
        case kHelp:
            std::fputs(Usage(), stdout);
            return std::fflush(stdout) == 0 ? kDone : kFailed;
        case kShowVersion:
            std::printf("%s (Vernisel) %s\n", kProgram, kVersion);
            return std::fflush(stdout) == 0 ? kDone : kFailed;
        case ':':
            return WrongCommandLine(Format(Tr("option '%s' needs a value"), argv[optind - 1]));
        default:
            // optopt names a short option; a long one is the argument just read.
            return WrongCommandLine(
                Format(Tr("unknown option '%s'"),
                       (optopt != 0 ? std::string{'-', static_cast<char>(optopt)}
                                    : std::string(argv[optind - 1]))
                           .c_str()));
        }
    }
    const int operands = argc - optind;
    if (operands != 2) {
        return WrongCommandLine(
            operands < 2
                ? std::string(Tr("SOURCE and DEST folders are needed"))
                : Format(Tr("only SOURCE and DEST are taken, not '%s'"), argv[optind + 2]));
    }
    options.source = argv[optind];
    options.dest = argv[optind + 1];
    if (options.source.empty() || options.dest.empty()) {
        return WrongCommandLine(Tr("a folder name is empty"));
    }
    if (options.importOnly && options.pagesOnly) {
        return WrongCommandLine(Tr("--import-only and --pages-only exclude each other"));
    }
    if (options.importOnly && (options.count || options.pictures || options.keepGoing)) {
        return WrongCommandLine(
            Tr("--import-only writes no pages: --count, --pictures and --keep-going do not apply"));
    }
    if (options.pagesOnly && options.noSpaceCheck) {
        return WrongCommandLine(Tr("--pages-only copies nothing: --no-space-check does not apply"));
    }
    return std::nullopt;
}

// The reason a file got no image, in the user's language.
const char* Reason(CopyFailure reason) {
    switch (reason) {
    case CopyFailure::Unreadable:
        return Tr("the file cannot be read");
    case CopyFailure::Vanished:
        return Tr("the file is gone from the folder");
    case CopyFailure::Changed:
        return Tr("the file kept changing while it was copied");
    case CopyFailure::DiskFull:
        return Tr("no room left on the album's disk");
    case CopyFailure::TooManyOpenFiles:
        return Tr("too many files are open at once");
    case CopyFailure::NoRoomForName:
        return Tr("the file could not be created in the images folder");
    case CopyFailure::NoImagesFolder:
        return Tr("the images folder cannot be opened");
    case CopyFailure::WriteFailed:
        break;
    }
    return Tr("the copy could not be written");
}

// Says why the checks before the import refused it, naming the folder, and what to do.
// source and dest are the folders as given.
template <typename Say>
void SayRefusal(const Say& say, const ImportCheck& check, const std::string& source,
                const std::string& dest) {
    const char* const nothing = Tr("nothing was copied; choose another DEST for the album");
    switch (check.refusal) {
    case ImportRefusal::None:
        return;
    case ImportRefusal::NoFiles:
        say(Format(Tr("%s: no files to import"), source.c_str()));
        say(Tr("nothing was copied; choose a SOURCE folder that holds the photographs"));
        return;
    case ImportRefusal::SameFolder:
        say(Format(Tr("SOURCE and DEST are the same folder: %s"), source.c_str()));
        say(nothing);
        return;
    case ImportRefusal::DestinationInSourceAlbum:
        say(Format(Tr("DEST %s lies in %s, the album folder of SOURCE"), dest.c_str(),
                   check.folder.c_str()));
        say(Format(Tr("nothing was copied; choose a DEST outside %s"), check.folder.c_str()));
        return;
    case ImportRefusal::SourceInDestinationAlbum:
        say(Format(Tr("SOURCE %s lies in %s, the album folder of DEST"), source.c_str(),
                   check.folder.c_str()));
        say(Tr("nothing was copied; choose a SOURCE folder that holds the photographs, not an "
               "album's folder"));
        return;
    case ImportRefusal::CannotWrite:
        say(Format(Tr("%s: cannot write there: %s"), check.folder.c_str(),
                   check.writeProblem == WriteProblem::NoAccess   ? Tr("no permission to write")
                   : check.writeProblem == WriteProblem::ReadOnly ? Tr("the disk is read-only")
                                                                  : Tr("the disk takes no file")));
        say(nothing);
        return;
    case ImportRefusal::AlbumMismatch: {
        const AlbumMismatch& m = check.mismatch;
        const auto numbers = static_cast<unsigned long>(m.numbers);
        say(Format(cli::TranslatePlural("the album in %s no longer matches %s: %lu number holds "
                                        "another file than the one now at its place",
                                        "the album in %s no longer matches %s: %lu numbers hold "
                                        "another file than the one now at their place",
                                        numbers),
                   dest.c_str(), source.c_str(), numbers));
        const auto first = static_cast<unsigned long long>(m.first);
        if (m.listed.empty()) {
            say(Format(Tr("the first is number %llu: %s, and SOURCE now has fewer files"), first,
                       m.image.c_str()));
        } else {
            say(Format(Tr("the first is number %llu: %s, where SOURCE now has '%s'"), first,
                       m.image.c_str(), m.listed.c_str()));
        }
        say(Tr("nothing was copied, since the photographs would be mixed up; choose a new DEST "
               "folder for the album"));
        return;
    }
    }
}

// Says that the run was stopped in the middle of the step that was under way (or
// about to start), and how far it had got.
int StoppedIn(ProgressLine& progress, const AlbumOutcome& outcome, std::size_t files) {
    switch (outcome.step) {
    case WorkStage::Import: {
        const std::uint64_t there =
            outcome.import ? outcome.import->copied + outcome.import->skipped : 0;
        return Stopped(progress, Format(Tr("%llu of %zu images in the album"),
                                        static_cast<unsigned long long>(there), files));
    }
    case WorkStage::StartPage:
        return Stopped(progress, Tr("the start page was not written"));
    case WorkStage::ImagePages:
        break;
    }
    const ProgressSnapshot pages = progress.Take();
    return Stopped(progress, Format(Tr("%llu of %llu pages written"),
                                    static_cast<unsigned long long>(pages.done),
                                    static_cast<unsigned long long>(pages.items)));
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

    std::vector<std::string> files;
    if (!options.pagesOnly || !options.count) {
        files = ListSourceFiles(source);
    }
    const std::size_t listed = files.size();
    std::string countText = options.count ? *options.count : std::to_string(listed);
    AlbumSequence sequence({source, dest, std::move(files), std::move(countText), options.pictures},
                           progress);

    // Mistakes in the folders and an album that is not that of SOURCE stop the import
    // before it makes anything; the room is measured only where it can write.
    if (!options.pagesOnly) {
        if (const ImportCheck& check = sequence.CheckImport(); !check.ok()) {
            SayRefusal(say, check, options.source, options.dest);
            return kFailed;
        }
    }
    if (!options.pagesOnly && !options.noSpaceCheck) {
        const ImportRoom room = sequence.MeasureRoom();
        if (!room.Fits()) {
            const ProgressWords words = CompanionWords();
            say(Format(Tr("not enough room on the disk of %s: %s to copy, %s free"),
                       options.dest.c_str(), ByteAmountText(room.toCopy, words).c_str(),
                       ByteAmountText(room.free, words).c_str()));
            say(Tr("nothing was copied; make room or choose another DEST "
                   "(--no-space-check copies what fits)"));
            return kFailed;
        }
    }

    // Each file that got no image, with its reason, once the steps have ended.
    const auto sayFailures = [&] {
        if (const std::optional<ImportReport>& report = sequence.LastImport()) {
            for (const ImportProblem& problem : report->failed) {
                say(SourcePath(source, problem.name) + " (" + std::to_string(problem.number) +
                    ".jpg): " + Reason(problem.reason));
            }
        }
    };
    AlbumOutcome outcome;
    try {
        outcome = sequence.Run({.import = !options.pagesOnly,
                                .pages = !options.importOnly,
                                .pagesAfterFailedImport = options.keepGoing});
    } catch (const BuildError& error) {
        progress.Finish();
        sayFailures();
        say(error.what());
        return kFailed;
    }
    progress.Finish();
    sayFailures();
    const bool failed = outcome.import && !outcome.import->failed.empty();
    if (outcome.end == AlbumOutcome::End::Stopped) {
        return StoppedIn(progress, outcome, listed);
    }
    if (outcome.end == AlbumOutcome::End::Refused) {
        SayRefusal(say, outcome.check, options.source, options.dest);
        return kFailed;
    }
    if (outcome.end == AlbumOutcome::End::ImportIncomplete) {
        if (stopSignal.load() != 0) {
            return StoppedIn(progress, outcome, listed);
        }
        const auto count = static_cast<unsigned long>(outcome.import->failed.size());
        say(Format(cli::TranslatePlural("%lu file was not copied, so the pages were not written",
                                        "%lu files were not copied, so the pages were not written",
                                        count),
                   count));
        say(Tr("fix the cause (for a full disk, make room) and run the same command "
               "again; --keep-going writes the pages anyway"));
        return kFailed;
    }
    // A signal that came after the last check still means: stop what runs this.
    if (stopSignal.load() != 0) {
        return options.importOnly ? StoppedIn(progress, outcome, listed)
                                  : Stopped(progress, Tr("the album is complete"));
    }
    return failed ? kFailed : kDone;
}

} // namespace

int main(int argc, char** argv) {
    cli::PrepareOutput();
    cli::SetUpLanguage(kProgram, VERNISEL_LOCALE_DIR);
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
