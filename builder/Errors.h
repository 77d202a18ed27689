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

// Why a text file could not be created, where the system's answer tells more than the
// message: the layer that shows the error words it after the message.
enum class CreateFileReason {
    Unstated,
    TooManyOpenFiles, // this process or the system has no descriptor left
};

// "Cannot create file %s": a text file could not be written; the path is shown as it
// was formed, a control character in it written out (PrintableName). The reason, when
// there is one, is data beside the message.
class CreateFileError : public BuildError {
public:
    explicit CreateFileError(const std::string& path,
                             CreateFileReason reason = CreateFileReason::Unstated);
    CreateFileReason Reason() const { return reason_; }

private:
    CreateFileReason reason_;
};

// A symbolic link on the way to a file to be written belongs to another user than the
// one the program runs as (and not to root): it was not followed, and nothing was
// written through it. Carries the link's path; the layer that shows it words it (what()
// gives the English words for a caller that words nothing itself).
class ForeignLinkError : public BuildError {
public:
    explicit ForeignLinkError(const std::string& link);
    const std::string& link() const { return link_; }

private:
    std::string link_;
};

} // namespace vernisel
