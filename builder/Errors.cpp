#include "builder/Errors.h"

namespace vernisel {

ConvertError::ConvertError(const std::string& text)
    : BuildError("'" + text + "' is not a valid integer value") {}

CreateFileError::CreateFileError(const std::string& path)
    : BuildError("Cannot create file " + path) {}

} // namespace vernisel
