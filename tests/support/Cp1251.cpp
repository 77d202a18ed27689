// The Windows-1251 reference the tests compare pages with, through each system's own
// converter (Iconv).
#include "support/TestSupport.h"

#include <stdexcept>

namespace vernisel::test {

std::string Cp1251(std::string_view utf8) {
    std::optional<std::string> bytes = Iconv("CP1251", "UTF-8", utf8);
    if (!bytes)
        throw std::runtime_error("text does not fit CP1251: " + std::string(utf8));
    return *bytes;
}

} // namespace vernisel::test
