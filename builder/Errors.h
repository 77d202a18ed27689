#pragma once

#include <stdexcept>
#include <string>

namespace vernisel {

// Every failure the builder reports carries the exact text the user is shown, so
// that whoever shows it needs to add nothing of its own.
class BuildError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "'%s' is not a valid integer value": the count text does not convert.
class ConvertError : public BuildError {
public:
    explicit ConvertError(const std::string& text);
};

// "Cannot create file %s": a text file could not be written; the path is shown
// exactly as it was formed.
// When the reason is that this process has no descriptor left, the message says so
// after the path: "Cannot create file %s: слишком много открытых файлов".
class CreateFileError : public BuildError {
public:
    explicit CreateFileError(const std::string& path, bool tooManyOpen = false);
};

} // namespace vernisel
