// vernisel-album: the album the windows make, made from the command line, for scripts
// and for machines with no display. It lists and imports the source folder as the
// folder window does and writes the start page and the image pages as the collection
// window does, through the builder's one album sequence, so every file holds the same
// bytes.

#include "builder/AlbumSequence.h"
#include "builder/Errors.h"
#include "builder/Paths.h"
#include "builder/ProgressTexts.h"
#include "cli/Options.h"
#include "cli/ProgressLine.h"
#include "cli/System.h"
#include "cli/Text.h"
#include "listing/FileListing.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace vernisel;

using cli::Format;
using cli::kDone;
using cli::kFailed;
using cli::kProgram;
using cli::Options;
using cli::Tr;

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
    case ImportRefusal::ForeignLink:
        say(Format(Tr("%s is a symbolic link of another user: not followed, nothing was written "
                      "through it"),
                   check.folder.c_str()));
        say(Tr("nothing was copied; replace the link by a folder of your own or choose another "
               "DEST"));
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
    // Each message is one line: a name in it with a line break or another control
    // character shows it written out, so that no file name can forge a line.
    const auto say = [&](const std::string& message) {
        progress.Say(std::string(kProgram) + ": " + PrintableName(message));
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
    } catch (const ForeignLinkError& error) {
        progress.Finish();
        sayFailures();
        say(Format(Tr("%s is a symbolic link of another user: not followed, nothing was written "
                      "through it"),
                   error.link().c_str()));
        return kFailed;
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
    const cli::CommandLine line = cli::ReadCommandLine(argc, argv);
    if (line.endStatus) {
        return cli::EndAt(line);
    }
    cli::CatchStopRequests();
    try {
        return Run(line.options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", kProgram, PrintableName(error.what()).c_str());
        return kFailed;
    }
}
