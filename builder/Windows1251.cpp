/*
 * Turns UTF-8 into Windows-1251 bytes added to the end of the caller's string. One pass copies
 * ASCII runs unchanged, decodes each longer sequence to a code point and maps that to exactly one
 * byte. Ill-formed input and characters without a Windows-1251 byte both become "?", so neither is
 * reported to the caller. Nothing is kept between calls: a character split over two calls is not
 * joined.
 */
#include "builder/Windows1251.h"

#include <array>

namespace vernisel {

namespace {

// Windows-1251 bytes 0x80..0xBF; 0x98 is unassigned. 0xC0..0xFF are U+0410..U+044F.
constexpr std::array<char16_t, 64> kUpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

char ToWindows1251(char32_t cp) {
    if (cp < 0x80)
        return static_cast<char>(cp);
    if (cp >= 0x0410 && cp <= 0x044F)
        return static_cast<char>(cp - 0x0410 + 0xC0);
    // The rest is searched in order, the index giving the byte: U+20AC stands at index 8 and
    // becomes 0x88.
    for (std::size_t i = 0; i < kUpperHalf.size(); ++i) {
        if (kUpperHalf[i] != 0 && kUpperHalf[i] == cp)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

} // namespace

namespace detail {

void AppendWindows1251(std::string& out, std::string_view utf8) {
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t size = utf8.size();
    std::size_t i = 0;
    while (i < size) {
        // Page texts are almost all ASCII: copy runs of it in one go.
        std::size_t run = i;
        while (run < size && s[run] < 0x80)
            ++run;
        out.append(utf8.data() + i, run - i);
        i = run;
        if (i == size)
            break;

        const unsigned char lead = s[i];
        int more = 0;
        unsigned char lo = 0x80;
        unsigned char hi = 0xBF;
        char32_t cp = 0;
        // Bytes 0x80..0xC1 and 0xF5..0xFF begin no sequence: more stays 0 and each gives its own
        // "?".
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            cp = lead & 0x0F;
            lo = lead == 0xE0 ? 0xA0 : 0x80; // no overlong forms
            hi = lead == 0xED ? 0x9F : 0xBF; // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            cp = lead & 0x07;
            lo = lead == 0xF0 ? 0x90 : 0x80;
            hi = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
        }
        std::size_t next = i + 1;
        bool complete = more > 0;
        for (int k = 0; k < more; ++k, ++next) {
            // The byte that breaks a sequence is not consumed, so it is read afresh: E2 82 41
            // gives "?" and then "A".
            if (next == size || s[next] < lo || s[next] > hi) {
                complete = false;
                break;
            }
            // D0 96 starts as 0x10 and becomes 0x416, which maps to 0xC6.
            cp = (cp << 6) | (s[next] & 0x3F);
            // Only the first continuation byte has a narrower range.
            lo = 0x80;
            hi = 0xBF;
        }
        // An ill-formed sequence gives one "?" for its longest valid beginning, as
        // Unicode recommends for substitution.
        out.push_back(complete ? ToWindows1251(cp) : '?');
        i = next;
    }
}

} // namespace detail

std::string EncodeWindows1251(std::string_view utf8) {
    std::string out;
    // Enough for any input, as each output byte uses up at least one input byte.
    out.reserve(utf8.size());
    detail::AppendWindows1251(out, utf8);
    return out;
}

} // namespace vernisel
