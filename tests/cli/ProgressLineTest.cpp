// The companion's progress line as a terminal gets it: redrawn in place with an escape
// sequence that clears the rest of the line where the terminal reads them, and with
// "\r" and blanks alone where it does not (a Windows console without its
// virtual-terminal mode), never leaving part of a longer line behind.
#include "cli/ProgressLine.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vernisel {
namespace {

// The characters of UTF-8 text.
std::size_t Characters(const std::string& utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    }));
}

// What a terminal that reads no escape sequence shows on its last line: each "\r"
// goes back to the start and writes over what is there.
std::string LastLineShown(const std::string& written) {
    std::string line;
    std::size_t column = 0;
    std::vector<std::string> cells;
    for (std::size_t i = 0; i < written.size();) {
        const char c = written[i];
        if (c == '\n') {
            cells.clear();
            column = 0;
            ++i;
            continue;
        }
        if (c == '\r') {
            column = 0;
            ++i;
            continue;
        }
        std::size_t length = 1;
        while (i + length < written.size() &&
               (static_cast<unsigned char>(written[i + length]) & 0xc0) == 0x80)
            ++length;
        if (column == cells.size())
            cells.emplace_back();
        cells[column++] = written.substr(i, length);
        i += length;
    }
    for (const std::string& cell : cells)
        line += cell;
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

struct Drawn {
    std::string written;
    std::atomic<int> stop{0};
};

// A long line (an import with its bytes), then a shorter one (the next step).
void DrawALongLineThenAShortOne(ProgressLine& line) {
    line.Start(WorkStage::Import, {std::uint64_t{3} << 30, std::uint64_t{5} << 30});
    line.Begin(2, std::uint64_t{8} << 30);
    line.EndItem(0);
    line.Start(WorkStage::StartPage);
    line.Begin(3, 0);
}

TEST(ProgressLine, WithoutEscapesIsRedrawnWithCarriageReturnsAndBlanksAlone) {
    Drawn out;
    ProgressLine line(true, out.stop, false, [&](std::string_view s) { out.written += s; });
    line.Start(WorkStage::Import, {std::uint64_t{3} << 30, std::uint64_t{5} << 30});
    line.Begin(2, std::uint64_t{8} << 30);
    const std::string progress = LastLineShown(out.written);
    ASSERT_GT(Characters(progress), 20u);
    line.Say("ok");
    // The message stands alone on its line: the blanks cover the whole progress line,
    // which comes back on the line after it.
    const std::size_t message = out.written.rfind("ok\n");
    ASSERT_NE(message, std::string::npos);
    EXPECT_EQ(LastLineShown(out.written.substr(0, message + 2)), "ok");
    EXPECT_EQ(LastLineShown(out.written), progress);
    line.EndItem(0);
    line.Start(WorkStage::StartPage);
    line.Begin(3, 0);
    line.Finish();
    EXPECT_EQ(out.written.find('\x1b'), std::string::npos) << out.written;
}

TEST(ProgressLine, WithEscapesClearsTheRestOfEachRedrawnLine) {
    Drawn out;
    ProgressLine line(true, out.stop, true, [&](std::string_view s) { out.written += s; });
    DrawALongLineThenAShortOne(line);
    line.Finish();
    EXPECT_NE(out.written.find("\x1b[K"), std::string::npos);
}

TEST(ProgressLine, NotShownWritesNothing) {
    Drawn out;
    ProgressLine line(false, out.stop, false, [&](std::string_view s) { out.written += s; });
    DrawALongLineThenAShortOne(line);
    line.Finish();
    EXPECT_EQ(out.written, "");
}

} // namespace
} // namespace vernisel
