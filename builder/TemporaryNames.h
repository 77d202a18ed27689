#pragma once

#include <string>

namespace vernisel::fs {

// A fresh hidden temporary name ".vernisel-<random hex>.tmp" (see IsTemporaryName),
// short so that it fits wherever the target's own name fits. For the implementations
// of FileSystem.h.
std::string RandomTemporaryName();

} // namespace vernisel::fs
