#pragma once

#include <map>
#include <string>

namespace vernisel::test {

// Everything under folder, by relative path ("/" between parts): a file with its
// bytes, a folder with an empty text and a trailing "/", a symlink (not followed) as
// "-> target", anything else as "(special)". Two snapshots are equal when the trees
// hold the same names with the same bytes.
std::map<std::string, std::string> Snapshot(const std::string& folder);

} // namespace vernisel::test
