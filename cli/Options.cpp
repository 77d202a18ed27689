/*
 * Turns argv into a CommandLine and prints the end it may come to. ReadCommandLine collects the
 * options, then the two operands, then checks combinations and the count; it prints nothing
 * itself, but leaves text and a status in the result. A set endStatus means the program is to end
 * at once, and EndAt then does the printing and yields the exit status. An unset one means that
 * the options passed these checks and the work may start. The getopt_long state is global to the
 * process, so two readings must not run at once.
 */
#include "cli/Options.h"

#include "builder/CountConversion.h"
#include "builder/Paths.h"
#include "cli/Text.h"
#include "vernisel/Version.h"

#include <cstdint>
#include <cstdio>
#include <getopt.h>

namespace vernisel::cli {

// The text is stored in CommandLine::output and written with fputs, not as a format, so a '%' in
// it needs no doubling.
const char* Usage() {
    return Tr(R"(Usage: vernisel-album [OPTIONS] SOURCE DEST
Makes the album the Vernisel windows make, with no window: copies every file of
SOURCE, in name order, to DEST/wwws/images/1.jpg, 2.jpg, ... (an image already
there is never replaced), then writes the start page DEST/index.html and the image
pages DEST/wwws/1.html ... N.html.

  --count TEXT        the number of photographs, as typed into the count field of
                      the collection window (default: the number of images the
                      album holds once the files are copied)
  --force-count       keep a --count that differs from the number of images in
                      the album
  --pictures          a start page with a thumbnail of every hundredth image
                      (default: without pictures)
  --import-only       copy the images only; write no pages
  --pages-only        write the start page and the image pages only; copy nothing
  --keep-going        write the pages even when some files could not be copied
  --no-space-check    start even when the files or the pages will not all fit on
                      the disk of DEST
  --quiet             no progress line
  -h, --help          show this help and end
  --version           show the version and end

SOURCE and DEST are existing folders. They are taken as the folder lists of the
windows give them: a relative path from the working folder, "." and ".." worked
out by name, no final "/" but for the root.

Nothing is made when SOURCE holds no file, when SOURCE and DEST are one folder or
one lies in the other's wwws folder, when DEST cannot be written, or when the
album in DEST no longer matches SOURCE (an image differs in size or time from the
file of its number, as when files were added to, removed from or renamed in
SOURCE since): the program then names the command that makes the album anew in a
new folder beside DEST. A --count that the collection window would not take, or
one below 1, ends the program at once with status 2; so does one that differs
from the number of images the album will hold (1.jpg ... N.jpg without a gap),
unless --force-count is given.

Before copying, the size of the files not yet in the album and what the pages
will take are compared with the free space of DEST's disk; when they will not
fit, nothing is written. When some
files could not be copied, the pages are not written and the program says how to
go on. Progress goes to standard error when that is a terminal; errors always do.
Exit status: 0 when all was done, 1 when something failed, 2 for a wrong command
line. SIGINT, SIGTERM and SIGHUP stop the work as Cancel does in the windows (no
file is left in part); the program says what was done and then ends by that
signal, which a shell reports as status 128 + the signal's number (130 for
SIGINT, 143 for SIGTERM). Running the same command again completes the album.
)");
}

// The first option that ends the reading wins: "--help --bogus" gives the help, "--bogus --help"
// an error. Checks that span several options wait until the loop is over, so the order of the
// options does not matter to them.
CommandLine ReadCommandLine(int argc, char** argv) {
    CommandLine line;
    Options& options = line.options;
    // Fills the captured line and returns a copy of it, so each caller must return the result at
    // once; calling it without that would let the reading go on.
    const auto wrong = [&line](const std::string& message) {
        line.errors = std::string(kProgram) + ": " + PrintableName(message) + "\n" +
                      Format(Tr("Try '%s --help' for more information.\n"), kProgram);
        line.endStatus = kWrongCommandLine;
        return line;
    };
    // These are the values getopt_long returns, so they must stay clear of its own: -1, '?' and
    // ':'. Help shares 'h' with the short option, so both spellings reach one case; 256 lies above
    // every character.
    enum {
        kCount = 1,
        kPictures,
        kImportOnly,
        kPagesOnly,
        kKeepGoing,
        kNoSpaceCheck,
        kForceCount,
        kQuiet,
        kHelp = 'h',
        kShowVersion = 256
    };
    // A null flag field makes getopt_long return the last field instead of storing it. The entry
    // of zeros ends the table and must stay last.
    static const option kLong[] = {
        {"count", required_argument, nullptr, kCount},
        {"pictures", no_argument, nullptr, kPictures},
        {"import-only", no_argument, nullptr, kImportOnly},
        {"pages-only", no_argument, nullptr, kPagesOnly},
        {"keep-going", no_argument, nullptr, kKeepGoing},
        {"no-space-check", no_argument, nullptr, kNoSpaceCheck},
        {"force-count", no_argument, nullptr, kForceCount},
        {"quiet", no_argument, nullptr, kQuiet},
        {"help", no_argument, nullptr, kHelp},
        {"version", no_argument, nullptr, kShowVersion},
        {nullptr, 0, nullptr, 0},
    };
    opterr = 0; // the messages below are ours
    optind = 0; // a fresh start, whatever an earlier reading left
    for (;;) {
        // The leading ':' in ":h" makes a missing value come back as ':' instead of '?', which
        // gives it a message of its own.
        const int c = getopt_long(argc, argv, ":h", kLong, nullptr);
        if (c == -1) {
            break;
        }
        switch (c) {
        case kCount:
            // Kept as text and judged after the loop; when --count is repeated, the last one
            // counts.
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
        case kForceCount:
            options.forceCount = true;
            break;
        case kQuiet:
            options.quiet = true;
            break;
        case kHelp:
            line.output = Usage();
            line.endStatus = kDone;
            return line;
        case kShowVersion:
            line.output = Format("%s (Vernisel) %s\n", kProgram, kVersion);
            line.endStatus = kDone;
            return line;
        case ':':
            return wrong(Format(Tr("option '%s' needs a value"), argv[optind - 1]));
        default:
            // optopt names a short option; a long one is the argument just read.
            return wrong(Format(Tr("unknown option '%s'"),
                                (optopt != 0 ? std::string{'-', static_cast<char>(optopt)}
                                             : std::string(argv[optind - 1]))
                                    .c_str()));
        }
    }
    // getopt_long has moved the operands behind the options: "prog a --quiet b" becomes "prog
    // --quiet a b" with optind 2, so 4 - 2 gives two operands. After "--" a folder name may begin
    // with a dash.
    const int operands = argc - optind;
    if (operands != 2) {
        return wrong(operands < 2 ? std::string(Tr("SOURCE and DEST folders are needed"))
                                  : Format(Tr("only SOURCE and DEST are taken, not '%s'"),
                                           argv[optind + 2]));
    }
    options.source = argv[optind];
    options.dest = argv[optind + 1];
    // A quoted shell variable that is unset arrives as an empty argument, which still counts as an
    // operand above.
    if (options.source.empty() || options.dest.empty()) {
        return wrong(Tr("a folder name is empty"));
    }
    if (options.importOnly && options.pagesOnly) {
        return wrong(Tr("--import-only and --pages-only exclude each other"));
    }
    // --force-count needs no mention here: with a --count it is refused by this check, without one
    // by the next.
    if (options.importOnly && (options.count || options.pictures || options.keepGoing)) {
        return wrong(
            Tr("--import-only writes no pages: --count, --pictures and --keep-going do not apply"));
    }
    if (options.forceCount && !options.count) {
        return wrong(Tr("--force-count keeps a --count: give one"));
    }
    // Only a check: the number is dropped and options.count keeps the text as typed.
    if (options.count) {
        // The conversion the collection window makes of its count field.
        std::int32_t count = 0;
        if (!TryStrToInt(*options.count, count)) {
            return wrong(
                Format(Tr("--count takes a whole number, not '%s'"), options.count->c_str()));
        }
        // A text that converts to 0 passes the conversion and is refused here, with a message of
        // its own.
        if (count < 1) {
            return wrong(Format(Tr("--count takes a number of photographs, 1 or more, not '%s'"),
                                options.count->c_str()));
        }
    }
    return line;
}

int EndAt(const CommandLine& line) {
    std::fputs(line.errors.c_str(), stderr);
    if (!line.output.empty()) {
        std::fputs(line.output.c_str(), stdout);
        // Standard output may be buffered, so a full disk or a closed pipe may show only at the
        // flush; done here, it can still change the exit status.
        if (std::fflush(stdout) != 0) {
            return kFailed;
        }
    }
    return line.endStatus.value_or(kDone);
}

} // namespace vernisel::cli
