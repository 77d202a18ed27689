/*
 * Pins down which texts convert to a 32-bit count and which are refused. Two tables, one of
 * accepted and one of refused texts, each feed a parameterised test that puts every text through
 * both StrToInt, which throws ConvertError, and TryStrToInt, which returns false instead.
 */
#include "builder/CountConversion.h"

#include "builder/Errors.h"

#include <cctype>
#include <gtest/gtest.h>
#include <ostream>

namespace vernisel {
namespace {

struct Accepted {
    const char* text;
    std::int32_t value;
};

// Test names from the texts: letters and digits kept, everything else spelled "_".
template <typename Info> std::string NameOf(const char* text, const Info& info) {
    // The index keeps the names unique, as googletest requires: "-0" and "$0" would both be "_0",
    // but become "7__0" and "14__0".
    std::string name = std::to_string(info.index) + "_";
    for (const char* p = text; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

class CountAccepted : public ::testing::TestWithParam<Accepted> {};

TEST_P(CountAccepted, Converts) {
    EXPECT_EQ(StrToInt(GetParam().text), GetParam().value) << "text: '" << GetParam().text << "'";
    // A value no row of the table expects, so returning true without storing a result is caught.
    std::int32_t value = 12345;
    EXPECT_TRUE(TryStrToInt(GetParam().text, value));
    EXPECT_EQ(value, GetParam().value);
}

// Blanks may stand in front, and leading zeros do not count against the range. A sign goes with
// decimal digits only; hexadecimal follows "$", "x" or "0x" in either case, so " $64" is 6 * 16 +
// 4 = 100.
INSTANTIATE_TEST_SUITE_P(
    Texts, CountAccepted,
    ::testing::Values(Accepted{"0", 0}, Accepted{"250", 250}, Accepted{"007", 7},
                      Accepted{" 250", 250}, Accepted{"   99", 99}, Accepted{"+5", 5},
                      Accepted{"-300", -300}, Accepted{"-0", 0}, Accepted{" -12", -12},
                      Accepted{"2147483647", 2147483647}, Accepted{"-2147483648", -2147483647 - 1},
                      Accepted{"00000000002147483647", 2147483647},
                      Accepted{"$7FFFFFFF", 2147483647}, Accepted{"$ff", 255}, Accepted{"$0", 0},
                      Accepted{"x1A", 26}, Accepted{"X1a", 26}, Accepted{"0x10", 16},
                      Accepted{"0X10", 16}, Accepted{" $64", 100},
                      Accepted{"$00000000000000FF", 255}),
    [](const auto& test) { return NameOf(test.param.text, test); });

// A type of its own rather than a bare const char*, so that googletest finds the PrintTo below for
// it.
struct Refused {
    const char* text;
};

// Shown in the test list; non-ASCII bytes escaped so that a name stays one line.
void PrintTo(const Refused& r, std::ostream* os) {
    *os << '\'';
    for (const char* p = r.text; *p != '\0'; ++p) {
        // Through unsigned char, as a negative char would widen to something like ffffffd9 in the
        // escape.
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c < 0x7F)
            *os << *p;
        else
            *os << "\\x" << std::hex << +c << std::dec;
    }
    *os << '\'';
}

class CountRefused : public ::testing::TestWithParam<Refused> {};

TEST_P(CountRefused, FailsWithTheText) {
    const std::string text = GetParam().text;
    try {
        StrToInt(text);
        ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const ConvertError& e) {
        // The message quotes the text whole, blanks and control characters included.
        EXPECT_EQ(std::string(e.what()), "'" + text + "' is not a valid integer value");
    }
    // Without the error, the value as it was.
    std::int32_t value = 12345;
    EXPECT_FALSE(TryStrToInt(text, value));
    EXPECT_EQ(value, 12345);
}

// Blanks are refused anywhere but in front, and so is a sign beside a hexadecimal prefix.
// Hexadecimal does not wrap into negative numbers: "$80000000" is one past the largest value, and
// "$FFFFFFFF" is not -1.
INSTANTIATE_TEST_SUITE_P(
    Texts, CountRefused,
    ::testing::Values(Refused{""}, Refused{" "}, Refused{"   "}, Refused{"250 "}, Refused{"2 5"},
                      Refused{"\t5"}, Refused{"5\r\n"}, Refused{"2147483648"},
                      Refused{"-2147483649"}, Refused{"99999999999999999999"}, Refused{"$80000000"},
                      Refused{"$FFFFFFFF"}, Refused{"0x100000000"}, Refused{"0x"}, Refused{"0X"},
                      Refused{"$"}, Refused{"x"}, Refused{"-"}, Refused{"+"}, Refused{" -"},
                      Refused{"--5"}, Refused{"+-5"}, Refused{"-$10"}, Refused{"+0x10"},
                      Refused{"-x1"}, Refused{"0x-1"}, Refused{"$ 1"}, Refused{"1e3"},
                      Refused{"12a"}, Refused{"$g"}, Refused{"0x1G"}, Refused{"1.0"},
                      Refused{"1,000"}, Refused{"abc"}, Refused{"\xd0\xbf\xd1\x8f\xd1\x82\xd1\x8c"},
                      Refused{"\xd9\xa3"}),
    [](const auto& test) { return NameOf(test.param.text, test); });

TEST(CountConversionTest, ErrorIsABuildErrorWithTheTextUnchanged) {
    try {
        // Caught below as BuildError, so code that handles only the base type gets conversion
        // errors too.
        StrToInt(" сто ");
        FAIL() << "accepted";
    } catch (const BuildError& e) {
        EXPECT_STREQ(e.what(), "' сто ' is not a valid integer value");
    }
}

} // namespace
} // namespace vernisel
