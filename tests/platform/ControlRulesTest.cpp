#include "platform/ControlRules.h"

#include "platform/MessageTexts.h"

#include <gtest/gtest.h>

namespace vernisel {
namespace {

TEST(ControlRulesTest, ErrorDisplayAddsAFullStopAfterCodesAbove46) {
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"'abc' is not a valid integer value", "'abc' is not a valid integer value."},
        {"Cannot create file C:\\Фото\\index.html", "Cannot create file C:\\Фото\\index.html."},
        {"Файл не найден", "Файл не найден."}, // the last byte of a Cyrillic letter
        {"1", "1."},
        {"/", "/."},                               // 47, just above "."
        {"Ends with colon:", "Ends with colon:."}, // 58
        {"Question?", "Question?."},               // 63
        {"Done.", "Done."},                        // 46 itself
        {"a,", "a,"},
        {"a-", "a-"},
        {"(a)", "(a)"},
        {"a!", "a!"},
        {"\"a\"", "\"a\""},
        {"a ", "a "},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorDisplayText(c.message), c.shown) << c.message;
    }
}

TEST(ControlRulesTest, FolderChainGoesFromTheRootDown) {
    using Chain = std::vector<std::string>;
    const struct {
        PathStyle style;
        const char* folder;
        Chain chain;
    } cases[] = {
        {PathStyle::Windows, "C:\\", {"C:\\"}},
        {PathStyle::Windows, "C:", {"C:\\"}},
        {PathStyle::Windows, "C:\\Фото\\Дача", {"C:\\", "C:\\Фото", "C:\\Фото\\Дача"}},
        {PathStyle::Windows, "d:/photos//2026/", {"d:\\", "d:\\photos", "d:\\photos\\2026"}},
        {PathStyle::Windows, "\\\\server\\share", {"\\\\server\\share"}},
        {PathStyle::Windows,
         "\\\\server\\share\\a\\b",
         {"\\\\server\\share", "\\\\server\\share\\a", "\\\\server\\share\\a\\b"}},
        {PathStyle::Windows, "", {}},
        {PathStyle::Posix, "/", {"/"}},
        {PathStyle::Posix, "/home/Фото/Дача", {"/", "/home", "/home/Фото", "/home/Фото/Дача"}},
        {PathStyle::Posix, "//home///photos/", {"/", "/home", "/home/photos"}},
        // On Linux "\\" and ":" are letters of a name, and "C:" is a folder like any other.
        {PathStyle::Posix, "/a\\b/C:", {"/", "/a\\b", "/a\\b/C:"}},
        {PathStyle::Posix, "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FolderChain(c.folder, c.style), c.chain) << c.folder;
    }
}

TEST(ControlRulesTest, JoinFolderKeepsTheRootsOneSeparator) {
    EXPECT_EQ(JoinFolder("C:\\", "Фото", PathStyle::Windows), "C:\\Фото");
    EXPECT_EQ(JoinFolder("C:\\Фото", "Дача", PathStyle::Windows), "C:\\Фото\\Дача");
    EXPECT_EQ(JoinFolder("\\\\server\\share", "a", PathStyle::Windows), "\\\\server\\share\\a");
    EXPECT_EQ(JoinFolder("/", "home", PathStyle::Posix), "/home");
    EXPECT_EQ(JoinFolder("/home", "Фото", PathStyle::Posix), "/home/Фото");
    EXPECT_EQ(JoinFolder("/a\\", "b", PathStyle::Posix), "/a\\/b");
}

TEST(ControlRulesTest, CountFieldTakesDigitsSignsTheSeparatorAndControlKeys) {
    const struct {
        char32_t c;
        bool taken;
    } cases[] = {
        {U'0', true},    {U'9', true},    {U'+', true},
        {U'-', true},    {U',', true},    {U'.', false},  // not the separator here
        {U'\b', true},   {U'\x16', true},                 // Backspace, Ctrl+V
        {U'\x1b', true}, {U'\x7f', true}, {U'\r', false}, // Enter
        {U'\n', true}, // Ctrl+Enter, Ctrl+J: a control key, no Enter
        {U'a', false},   {U'x', false},   {U'$', false},
        {U' ', false},   {U'я', false},   {U'٣', false}, // a digit of another script
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsCountFieldChar(c.c, U','), c.taken) << static_cast<unsigned>(c.c);
    }
    EXPECT_TRUE(IsCountFieldChar(U'.', U'.'));
}

TEST(ControlRulesTest, ArrowsStepFromTheTextAsReadWithoutLimit) {
    // A reader that takes what the count conversion takes in these cases.
    const CountReader read = [](const std::string& text, std::int32_t& value) {
        if (text == "$10") {
            value = 16;
            return true;
        }
        try {
            std::size_t used = 0;
            const long long parsed = std::stoll(text, &used);
            if (used != text.size() || parsed > INT32_MAX || parsed < INT32_MIN) {
                return false;
            }
            value = static_cast<std::int32_t>(parsed);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    };
    const struct {
        const char* text;
        int delta;
        const char* stepped;
    } cases[] = {
        {"5", 1, "6"},
        {"0", -1, "-1"},
        {"$10", 1, "17"}, // read as the count is read
        {"abc", 1, "1"},  // does not read: from 0
        {"", -1, "-1"},
        {"2147483647", 1, "2147483648"}, // past the 32-bit range, as typing it would be
        {"-2147483648", -1, "-2147483649"},
        {"2147483648", 1, "1"}, // does not read any more
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StepCountText(c.text, c.delta, read), c.stepped) << c.text << " " << c.delta;
    }
}

// The collection window's tab order: the count field, «Создать Index.html», the two
// radio buttons of one group, «Готово». Windows' dialog manager is the reference: the
// focus goes to the next tab stop that is enabled and shown, round the end, and enters a
// group of radio buttons at its checked button.
TEST(ControlRulesTest, FocusGoesToTheNextControlThatTakesIt) {
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    const FocusStop on{true};
    const FocusStop off{false};
    const FocusStop withPictures{true, 0, false};
    const FocusStop withoutPictures{true, 0, true};
    using Stops = std::vector<FocusStop>;
    const struct {
        const char* what;
        Stops stops;
        std::size_t from;
        bool forward;
        std::optional<std::size_t> to;
    } cases[] = {
        {"Tab past a disabled button into the group, at its checked button",
         {on, off, withPictures, withoutPictures, on},
         0,
         true,
         3},
        {"Shift+Tab into the group, at its checked button",
         {on, off, withoutPictures, withPictures, on},
         4,
         false,
         2},
        {"Tab out of the group past its unchecked button",
         {on, off, withoutPictures, withPictures, on},
         2,
         true,
         4},
        {"a group with no checked button is entered at its first button",
         {on, {true, 0, false}, {true, 0, false}},
         0,
         true,
         1},
        {"a checked button that is disabled does not keep the others out",
         {on, {false, 0, true}, {true, 0, false}},
         0,
         true,
         2},
        {"round the end", {on, on, off}, 1, true, 0},
        {"back round the start", {off, on, on}, 1, false, 2},
        {"from no control, the first", {off, on, on}, none, true, 1},
        {"from no control back, the last", {on, on, off}, none, false, 1},
        // The focused button has just been disabled and is no stop any more.
        {"the button that has gone is left", {off, off, on, off}, 1, true, 2},
        {"the only stop keeps the focus", {off, on, off}, 1, true, 1},
        {"no stop at all", {off, off}, 0, true, std::nullopt},
        {"no control at all", {}, none, true, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NextFocus(c.stops, c.from, c.forward), c.to) << c.what;
    }
}

} // namespace
} // namespace vernisel
