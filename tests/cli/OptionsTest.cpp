// The companion's command line read in the process: what each command line comes to,
// the refusals with their status and message, and the options of the ones that run.
#include "cli/Options.h"

#include "vernisel/Version.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vernisel::cli {
namespace {

using Args = std::vector<std::string>;

// Reads args as the command line after the program's name.
CommandLine Read(const Args& args) {
    // Owns the characters that argv points into, so it must outlive the call and must not grow
    // once the pointers are taken. The program's name fills slot 0, as it does in main's argv.
    std::vector<std::string> storage = {kProgram};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // By reference, since a pointer into a per-iteration copy would dangle as soon as the loop
    // moved on.
    for (std::string& arg : storage) {
        argv.push_back(arg.data());
    }
    // C and C++ end argv with a null pointer that argc leaves out: for {"s", "d"} argc is 3 while
    // argv has 4 entries.
    argv.push_back(nullptr);
    return ReadCommandLine(static_cast<int>(storage.size()), argv.data());
}

// One row of the refusal table. The message is only the part that varies: the test itself adds the
// program's name before it and the hint line after it.
struct Refusal {
    const char* what;
    Args args;
    std::string message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Refusal; without it a failing row would be shown as raw bytes.
void PrintTo(const Refusal& c, std::ostream* os) {
    *os << c.what;
}

class WrongCommandLine : public ::testing::TestWithParam<Refusal> {};

TEST_P(WrongCommandLine, EndsAtOnceWithStatus2AndWhatIsWrong) {
    const Refusal& c = GetParam();
    const CommandLine line = Read(c.args);
    // Stops here when the line was accepted, because the next check dereferences the optional.
    ASSERT_TRUE(line.endStatus.has_value());
    EXPECT_EQ(*line.endStatus, kWrongCommandLine);
    // The whole text is compared, so a second complaint or a missing newline fails too. The row
    // "no folders" expects "vernisel-album: SOURCE and DEST folders are needed", then the hint on
    // a line of its own.
    EXPECT_EQ(line.errors, "vernisel-album: " + c.message +
                               "\nTry 'vernisel-album --help' for more information.\n");
    EXPECT_EQ(line.output, "");
}

// Folders and options come in varying order, so a refusal can't depend on where the option stands.
// Messages quote the value as typed: "$0" is reported as '$0', not as 0.
const Refusal kRefusals[] = {
    {"no folders", {}, "SOURCE and DEST folders are needed"},
    {"one folder", {"s"}, "SOURCE and DEST folders are needed"},
    {"three folders", {"s", "d", "x"}, "only SOURCE and DEST are taken, not 'x'"},
    {"unknown option", {"--bogus", "s", "d"}, "unknown option '--bogus'"},
    {"unknown short option", {"-x", "s", "d"}, "unknown option '-x'"},
    {"count without its value", {"s", "d", "--count"}, "option '--count' needs a value"},
    {"empty folder name", {"", "d"}, "a folder name is empty"},
    {"both halves",
     {"--import-only", "--pages-only", "s", "d"},
     "--import-only and --pages-only exclude each other"},
    {"count for an import alone",
     {"--import-only", "--count", "3", "s", "d"},
     "--import-only writes no pages: --count, --pictures and --keep-going do not apply"},
    {"keep going for an import alone",
     {"--import-only", "--keep-going", "s", "d"},
     "--import-only writes no pages: --count, --pictures and --keep-going do not apply"},
    {"force count without a count",
     {"--force-count", "s", "d"},
     "--force-count keeps a --count: give one"},
    // The counts the collection window's conversion refuses.
    {"a sum", {"--count", "1+1", "s", "d"}, "--count takes a whole number, not '1+1'"},
    {"an empty count", {"--count", "", "s", "d"}, "--count takes a whole number, not ''"},
    {"an empty count after =", {"--count=", "s", "d"}, "--count takes a whole number, not ''"},
    {"past 32 bits",
     {"--count", "999999999999", "s", "d"},
     "--count takes a whole number, not '999999999999'"},
    {"one past the largest",
     {"s", "d", "--count=2147483648"},
     "--count takes a whole number, not '2147483648'"},
    {"letters after digits",
     {"--pages-only", "--count", "12abc", "s", "d"},
     "--count takes a whole number, not '12abc'"},
    // Counts that convert but make no album.
    {"zero",
     {"--count", "0", "s", "d"},
     "--count takes a number of photographs, 1 or more, not '0'"},
    {"negative",
     {"--count", "-5", "--pictures", "s", "d"},
     "--count takes a number of photographs, 1 or more, not '-5'"},
    {"hexadecimal zero",
     {"--count", "$0", "s", "d"},
     "--count takes a number of photographs, 1 or more, not '$0'"},
};

// No name generator is given, so the tests are numbered by row: inserting a row shifts the numbers
// of those after it, which matters to a filter that picks one.
INSTANTIATE_TEST_SUITE_P(Table, WrongCommandLine, ::testing::ValuesIn(kRefusals));

// Fields that a row leaves out of expected keep the defaults of Options. Both sides then share
// those defaults, so changing one in Options goes unnoticed here.
struct Accepted {
    const char* what;
    Args args;
    Options expected;
};

void PrintTo(const Accepted& c, std::ostream* os) {
    *os << c.what;
}

class RightCommandLine : public ::testing::TestWithParam<Accepted> {};

// Options are compared field by field: a field added to Options is not checked until it gets a
// line here.
TEST_P(RightCommandLine, GivesTheOptionsToRunWith) {
    const Accepted& c = GetParam();
    const CommandLine line = Read(c.args);
    // The error text is added to the failure, since it tells why a line expected to run was
    // refused.
    EXPECT_FALSE(line.endStatus.has_value()) << line.errors;
    EXPECT_EQ(line.errors, "");
    EXPECT_EQ(line.output, "");
    const Options& o = line.options;
    const Options& e = c.expected;
    EXPECT_EQ(o.source, e.source);
    EXPECT_EQ(o.dest, e.dest);
    EXPECT_EQ(o.count, e.count);
    EXPECT_EQ(o.pictures, e.pictures);
    EXPECT_EQ(o.importOnly, e.importOnly);
    EXPECT_EQ(o.pagesOnly, e.pagesOnly);
    EXPECT_EQ(o.quiet, e.quiet);
    EXPECT_EQ(o.keepGoing, e.keepGoing);
    EXPECT_EQ(o.noSpaceCheck, e.noSpaceCheck);
    EXPECT_EQ(o.forceCount, e.forceCount);
}

// Designated initializers must follow the order in which Options declares its fields. The largest
// count, 2147483647, is the accepted side of the limit whose other side, 2147483648, is in the
// refusal table.
const Accepted kAccepted[] = {
    {"folders alone", {"photos", "album"}, {.source = "photos", .dest = "album"}},
    {"every option of a whole run",
     {"--count", "5", "--pictures", "--keep-going", "--quiet", "--no-space-check", "--force-count",
      "s", "d"},
     {.source = "s",
      .dest = "d",
      .count = "5",
      .pictures = true,
      .quiet = true,
      .keepGoing = true,
      .noSpaceCheck = true,
      .forceCount = true}},
    // The pages too are measured before they are written: the check applies to them.
    {"no space check for the pages alone",
     {"--pages-only", "--no-space-check", "s", "d"},
     {.source = "s", .dest = "d", .pagesOnly = true, .noSpaceCheck = true}},
    // The count keeps its text as typed: the start page states it unchanged.
    {"a hexadecimal count with blanks",
     {"--count=  $C8", "s", "d"},
     {.source = "s", .dest = "d", .count = "  $C8"}},
    {"a count with a plus",
     {"s", "--count", "+7", "d"},
     {.source = "s", .dest = "d", .count = "+7"}},
    {"the largest count",
     {"--pages-only", "--count", "2147483647", "s", "d"},
     {.source = "s", .dest = "d", .count = "2147483647", .pagesOnly = true}},
    {"options after the folders",
     {"s", "d", "--import-only", "--no-space-check"},
     {.source = "s", .dest = "d", .importOnly = true, .noSpaceCheck = true}},
};

INSTANTIATE_TEST_SUITE_P(Table, RightCommandLine, ::testing::ValuesIn(kAccepted));

TEST(CommandLineEnds, HelpAndVersionGoToStandardOutputWithStatus0) {
    for (const char* flag : {"--help", "-h"}) {
        // Has no folders and a count of 0, each refused in the table above, so this also shows
        // that help wins over other mistakes on the line.
        const CommandLine line = Read({flag, "--count", "0"});
        ASSERT_TRUE(line.endStatus.has_value()) << flag;
        EXPECT_EQ(*line.endStatus, kDone);
        EXPECT_EQ(line.output, Usage());
        // Searching backwards from position 0 can match only at the start, so this is a "begins
        // with" check. It pins the first line, which comparing with Usage() alone would not.
        EXPECT_EQ(line.output.rfind("Usage: vernisel-album [OPTIONS] SOURCE DEST\n", 0), 0u);
        EXPECT_EQ(line.errors, "");
    }
    const CommandLine version = Read({"--version"});
    ASSERT_TRUE(version.endStatus.has_value());
    EXPECT_EQ(*version.endStatus, kDone);
    EXPECT_EQ(version.output, std::string("vernisel-album (Vernisel) ") + kVersion + "\n");
}

} // namespace
} // namespace vernisel::cli
