#pragma once

#include <string>
#include <vector>

namespace vernisel {

// Creates D/wwws/ and D/wwws/images/ and copies S/L[i] byte for byte to
// D/wwws/images/(i+1).jpg, in list order. Raises nothing: a folder that cannot be
// created, a source that cannot be read or a copy that fails leaves that number
// without an image and the import goes on. An existing image is never touched, and a
// copy that fails part-way removes its own partial target.
void ImportImages(const std::string& source, const std::string& dest,
                  const std::vector<std::string>& files);

} // namespace vernisel
