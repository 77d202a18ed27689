#pragma once

// The fault shim (faultshim.c, whose head lists its variables) as a child process gets
// it: preloaded after the sanitizer runtime when this build links one dynamically,
// since that runtime refuses to start unless it comes first. Configured through the
// child's environment, e.g. "FAULTSHIM_PATH_SUBSTR=/wwws/".

#include <string>

namespace vernisel::test {

// The LD_PRELOAD value that puts the shim into a child (ProcessOptions::preload).
std::string FaultShimPreload();

} // namespace vernisel::test
