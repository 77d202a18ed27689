/*
 * Gives tests the preload value that the build supplies as a macro.
 */
#include "support/FaultShim.h"

namespace vernisel::test {

std::string FaultShimPreload() {
    return VERNISEL_FAULTSHIM_PRELOAD;
}

} // namespace vernisel::test
