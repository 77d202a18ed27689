// vernisel-album: the album the windows make, made from the command line, for scripts
// and for machines with no display. It lists and imports the source folder as the
// folder window does and writes the start page and the image pages as the collection
// window does, through the builder's one album sequence, so every file holds the same
// bytes.

#include "builder/AlbumImages.h"
#include "builder/AlbumSequence.h"
#include "builder/CountConversion.h"
#include "builder/Errors.h"
#include "builder/Paths.h"
#include "builder/ProgressTexts.h"
#include "cli/Options.h"
#include "cli/ProgressLine.h"
#include "cli/System.h"
#include "cli/Text.h"
#include "listing/FileListing.h"

#include <algorithm>
#include <climits>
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

// A builder error as the companion says it: the specified message, then the reason it
// carries as data, in the user's language.
std::string ErrorLine(const BuildError& error) {
    std::string line = error.what();
    if (const auto* create = dynamic_cast<const CreateFileError*>(&error)) {
        switch (create->Reason()) {
        case CreateFileReason::TooManyOpenFiles:
            line.append(": ").append(Tr("too many files are open at once"));
            break;
        case CreateFileReason::Unstated:
            break;
        }
    }
    return line;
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
        say(Format(Tr("since the album in %s was made, files were added to, removed from or "
                      "renamed in %s"),
                   dest.c_str(), source.c_str()));
        const auto first = static_cast<unsigned long long>(m.first);
        if (m.listed.empty()) {
            say(Format(Tr("the first number where they differ is %llu: %s in the album, and "
                          "SOURCE now has fewer files"),
                       first, m.image.c_str()));
        } else {
            say(Format(Tr("the first number where they differ is %llu: %s in the album, where "
                          "SOURCE now has '%s'"),
                       first, m.image.c_str(), m.listed.c_str()));
        }
        say(Tr("nothing was copied, since the photographs would be mixed up"));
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

// A path for the command line of the user's shell: quoted where it holds anything but
// letters, digits and / . _ - (and on Windows \ :).
std::string ShellWord(const std::string& path) {
    const bool plain = !path.empty() && std::all_of(path.begin(), path.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '/' || c == '.' || c == '_' || c == '-'
#ifdef _WIN32
               || c == '\\' || c == ':'
#endif
            ;
    });
    if (plain) {
        return path;
    }
#ifdef _WIN32
    return "\"" + path + "\"";
#else
    std::string quoted = "'";
    for (const char c : path) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
#endif
}

// The command that makes the album anew in a folder beside DEST: the same options, the
// new folder made first.
std::string CommandBeside(const Options& options, const std::string& folder) {
    std::string command = "mkdir " + ShellWord(folder) + " && " + kProgram;
    if (options.count) {
        command += " --count " + ShellWord(*options.count);
    }
    for (const auto& [set, name] : {std::pair{options.forceCount, "--force-count"},
                                    {options.pictures, "--pictures"},
                                    {options.importOnly, "--import-only"},
                                    {options.keepGoing, "--keep-going"},
                                    {options.noSpaceCheck, "--no-space-check"},
                                    {options.quiet, "--quiet"}}) {
        if (set) {
            command += std::string(" ") + name;
        }
    }
    return command + " " + ShellWord(options.source) + " " + ShellWord(folder);
}

// Says that an explicit --count differs from the images the album holds (or will hold
// once the import has run), and what each would make.
template <typename Say>
void SayCountDiffers(const Say& say, std::int32_t count, std::uint64_t images,
                     const std::string& dest) {
    const auto n = static_cast<unsigned long long>(images);
    say(Format(Tr("--count %d differs from the number of images in the album in %s: %llu"), count,
               dest.c_str(), n));
    if (FitOfCount(count, images) == CountFit::MorePages) {
        say(Format(Tr("pages %llu to %d would show no picture"), n + 1, count));
    } else {
        say(Format(Tr("photographs %llu to %llu would not be in the chain of pages"),
                   static_cast<unsigned long long>(std::max(count, 0)) + 1, n));
    }
    say(Format(Tr("nothing was written; leave out --count to make pages for the %llu images, "
                  "or add --force-count to keep %d"),
               n, count));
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

    NameList files;
    if (!options.pagesOnly) {
        files = ListSourceFiles(source);
    }
    const std::size_t listed = files.size();
    const bool pages = !options.importOnly;
    AlbumSequence importing({source, dest, std::move(files), {}, options.pictures}, progress);

    // Mistakes in the folders and an album that is not that of SOURCE stop the import
    // before it makes anything; the room is measured only where it can write.
    if (!options.pagesOnly) {
        if (const ImportCheck& check = importing.CheckImport(); !check.ok()) {
            SayRefusal(say, check, options.source, options.dest);
            if (check.refusal == ImportRefusal::AlbumMismatch) {
                if (const std::string beside = FreeFolderBeside(dest); !beside.empty()) {
                    say(Format(Tr("to make the album anew in a new folder beside DEST: %s"),
                               CommandBeside(options, beside).c_str()));
                } else {
                    say(Tr("choose a new DEST folder for the album"));
                }
            }
            return kFailed;
        }
    }
    // The images the album will hold once the import has filled its numbers: an
    // explicit count that differs ends here, before anything is written.
    const std::uint64_t expected = CountAlbumImages(dest, listed);
    std::int32_t count = 0;
    if (pages && options.count) {
        count = StrToInt(*options.count);
        if (!options.forceCount && FitOfCount(count, expected) != CountFit::Same) {
            SayCountDiffers(say, count, expected, options.dest);
            return cli::kWrongCommandLine;
        }
    } else if (pages) {
        count = static_cast<std::int32_t>(std::min<std::uint64_t>(expected, INT32_MAX));
    }
    if (!options.noSpaceCheck) {
        const ProgressWords words = CompanionWords();
        ImportRoom room;
        if (!options.pagesOnly) {
            room = importing.MeasureRoom();
            if (!room.Fits()) {
                say(Format(Tr("not enough room on the disk of %s: %s to copy, %s free"),
                           options.dest.c_str(), ByteAmountText(room.toCopy, words).c_str(),
                           ByteAmountText(room.free, words).c_str()));
                say(Tr("nothing was copied; make room or choose another DEST "
                       "(--no-space-check copies what fits)"));
                return kFailed;
            }
        }
        if (pages) {
            // What the pages take, after the images still to be copied.
            PagesRoom pagesRoom =
                MeasurePagesRoom(dest, options.count ? *options.count : std::to_string(count),
                                 options.pictures, count);
            if (pagesRoom.known) {
                pagesRoom.free = pagesRoom.free > room.toCopy ? pagesRoom.free - room.toCopy : 0;
            }
            if (!pagesRoom.Fits()) {
                say(Format(Tr("not enough room on the disk of %s for the pages: %s to write, %s "
                              "free"),
                           options.dest.c_str(), ByteAmountText(pagesRoom.needed, words).c_str(),
                           ByteAmountText(pagesRoom.free, words).c_str()));
                say(Tr("nothing was written; make room, choose another DEST or a smaller "
                       "--count (--no-space-check starts all the same)"));
                return kFailed;
            }
        }
    }

    // Each file that got no image, with its reason, once the steps have ended; a cause
    // that stopped every one of them is said once.
    bool failuresSaid = false;
    const auto sayFailures = [&] {
        const std::optional<ImportReport>& report = importing.LastImport();
        if (failuresSaid || !report || report->failed.empty()) {
            return;
        }
        failuresSaid = true;
        const std::vector<ImportProblem>& failed = report->failed;
        const CopyFailure first = failed.front().reason;
        if (failed.size() > 1 &&
            std::all_of(failed.begin(), failed.end(),
                        [first](const ImportProblem& p) { return p.reason == first; })) {
            const auto n = static_cast<unsigned long>(failed.size());
            say(Format(cli::TranslatePlural("%lu file was not copied: %s; the first is %s (%d.jpg)",
                                            "%lu files were not copied: %s; the first is %s "
                                            "(%d.jpg)",
                                            n),
                       n, Reason(first), SourcePath(source, failed.front().name).c_str(),
                       failed.front().number));
            return;
        }
        for (const ImportProblem& problem : failed) {
            say(SourcePath(source, problem.name) + " (" + std::to_string(problem.number) +
                ".jpg): " + Reason(problem.reason));
        }
    };
    AlbumOutcome outcome;
    try {
        if (!options.pagesOnly) {
            outcome = importing.Run({.import = true, .pages = false});
            if (const std::optional<ImportReport>& report = outcome.import;
                shown && report && !report->cancelled && report->copied == 0 &&
                report->failed.empty() && report->skipped == listed) {
                // In place of the line that would say all its bytes were copied.
                progress.Drop();
                const auto n = static_cast<unsigned long>(listed);
                say(Format(cli::TranslatePlural("the %lu image is already in the album",
                                                "all %lu images are already in the album", n),
                           n));
            }
            progress.Finish();
            if (outcome.end == AlbumOutcome::End::Stopped) {
                sayFailures();
                return StoppedIn(progress, outcome, listed);
            }
            if (outcome.end == AlbumOutcome::End::Refused) {
                SayRefusal(say, outcome.check, options.source, options.dest);
                return kFailed;
            }
            if (pages && !outcome.import->failed.empty() && !options.keepGoing) {
                sayFailures();
                if (stopSignal.load() != 0) {
                    return StoppedIn(progress, outcome, listed);
                }
                const auto failedCount = static_cast<unsigned long>(outcome.import->failed.size());
                say(Format(
                    cli::TranslatePlural("%lu file was not copied, so the pages were not written",
                                         "%lu files were not copied, so the pages were not written",
                                         failedCount),
                    failedCount));
                say(Tr("fix the cause (for a full disk, make room) and run the same command "
                       "again; --keep-going writes the pages anyway"));
                return kFailed;
            }
        }
        if (pages) {
            // Without --count, the images the album holds now.
            std::string countText;
            if (options.count) {
                countText = *options.count;
            } else {
                count = static_cast<std::int32_t>(
                    std::min<std::uint64_t>(CountAlbumImages(dest), INT32_MAX));
                countText = std::to_string(count);
            }
            if (count < 1 && !options.count) {
                sayFailures();
                say(Format(Tr("the album in %s holds no image: no page was written"),
                           options.dest.c_str()));
                return kFailed;
            }
            AlbumSequence writing({source, dest, {}, std::move(countText), options.pictures},
                                  progress);
            const AlbumOutcome written = writing.Run({.import = false, .pages = true});
            outcome.end = written.end;
            outcome.step = written.step;
        }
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
        say(ErrorLine(error));
        return kFailed;
    }
    progress.Finish();
    sayFailures();
    const bool failed = outcome.import && !outcome.import->failed.empty();
    if (outcome.end == AlbumOutcome::End::Stopped) {
        return StoppedIn(progress, outcome, listed);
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
