#pragma once

#include "builder/NameList.h"

#include <string>

// What each system's listing gives the shared part of FileListing.h (FileListing.cpp).
namespace vernisel::listing {

enum class Want { Files, Folders };

// The names of folder's entries that a list of its files (or of its subfolders) shows,
// in the order the system gives them; none when the folder cannot be read.
NameList Entries(const std::string& folder, Want want);

} // namespace vernisel::listing
