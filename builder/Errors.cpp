/*
 * Composes the English messages of the error types, with paths passed through PrintableName and
 * count text quoted as it came.
 */
#include "builder/Errors.h"

#include "builder/Paths.h"
#include "builder/Progress.h"

namespace vernisel {

ConvertError::ConvertError(const std::string& text)
    : BuildError("'" + text + "' is not a valid integer value") {}

const char* WorkCancelled::what() const noexcept {
    return "stopped on request";
}

CreateFileError::CreateFileError(const std::string& path, CreateFileReason reason)
    : BuildError("Cannot create file " + PrintableName(path)), reason_(reason) {}

// The message shows the printable form, while link_ keeps the path unchanged for link().
ForeignLinkError::ForeignLinkError(const std::string& link)
    : BuildError("Not following " + PrintableName(link) +
                 ": a symbolic link of another user; nothing was written through it"),
      link_(link) {}

} // namespace vernisel
