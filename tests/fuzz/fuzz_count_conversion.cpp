// The count conversion against the reference written from its rules alone; a text
// that does not convert fails with "'<text>' is not a valid integer value".
#include "ReferenceCount.h"
#include "builder/CountConversion.h"
#include "builder/Errors.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Mismatch(const std::string& text, const char* what) {
    std::fprintf(stderr, "count conversion disagrees with the rules for \"%s\": %s\n", text.c_str(),
                 what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::int32_t> expected = vernisel::fuzz::ReferenceCount(text);
    try {
        const std::int32_t value = vernisel::StrToInt(text);
        if (!expected)
            Mismatch(text, "converted a text the rules refuse");
        if (value != *expected)
            Mismatch(text, "converted to another value");
    } catch (const vernisel::ConvertError& error) {
        if (expected)
            Mismatch(text, "refused a text the rules accept");
        if (error.what() != vernisel::fuzz::ConvertMessage(text))
            Mismatch(text, "wrong error message");
    }
    return 0;
}
