#pragma once

// The plain values the platform layer's interface is made of, the same on every system.

#include <cstdint>
#include <functional>
#include <string>

namespace vernisel {

// A place in the parent's client area, in pixels of a 96 DPI screen.
struct Bounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// A colour value as the layouts give it: red in the low byte, then green, then blue
// (on Windows exactly a COLORREF).
using ColorValue = std::uint32_t;

// 16433360: red 208, green 192, blue 250, the windows' colour.
inline constexpr ColorValue kFormColor = 16433360;
// 48896: green 191, the colour of the drive selectors and folder lists.
inline constexpr ColorValue kSelectorColor = 48896;
// The colour of a link's text: blue.
inline constexpr ColorValue kLinkColor = 0xFF0000;

// The keys the windows tell apart; every other key is Other.
enum class Key { Other, Escape, Enter, F1, Up, Down };

// Reads the count field's text as a number, or fails (returns false).
using CountReader = std::function<bool(const std::string& text, std::int32_t& value)>;

} // namespace vernisel
