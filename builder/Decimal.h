#pragma once

#include <charconv>
#include <cstdint>
#include <string_view>

namespace vernisel {

// A number in plain decimal, no leading zeros and no plus sign ("1", "100", "-5"), as
// collection numbers appear in file names and page text; built without a heap
// allocation, for the loops that write a hundred thousand of them.
class Decimal {
public:
    explicit Decimal(std::int64_t n)
        : length_(static_cast<std::size_t>(std::to_chars(digits_, digits_ + sizeof digits_, n).ptr -
                                           digits_)) {}
    operator std::string_view() const { return {digits_, length_}; }

private:
    char digits_[24]; // the 20 characters of INT64_MIN, with room to spare
    std::size_t length_;
};

} // namespace vernisel
