#include "builder/Errors.h"

#include "builder/Progress.h"

namespace vernisel {

ConvertError::ConvertError(const std::string& text)
    : BuildError("'" + text + "' is not a valid integer value") {}

const char* WorkCancelled::what() const noexcept {
    return "stopped on request";
}

CreateFileError::CreateFileError(const std::string& path, CreateFileReason reason)
    : BuildError("Cannot create file " + path), reason_(reason) {}

} // namespace vernisel
