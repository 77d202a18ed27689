#pragma once

#include "builder/FileSystem.h"

#include <string>
#include <string_view>

// The machinery behind SaveLines, shared with the page writers that build many
// files in a row and want to reuse their buffers.
namespace vernisel::detail {

// Appends the Windows-1251 bytes of utf8 to out (see EncodeWindows1251).
void AppendWindows1251(std::string& out, std::string_view utf8);

// Creates or replaces the file at path with exactly bytes, as SaveLines does: one
// write() for a new file, a temporary file and a rename for an existing one.
// Throws CreateFileError(path).
void WriteWholeFile(const std::string& path, std::string_view bytes);

// A text file written line by line without holding all of it in memory (a start
// page for a huge count has millions of lines). Opened by the constructor, which
// throws CreateFileError(path); nothing is kept unless Commit() succeeds.
class TextFileWriter {
public:
    explicit TextFileWriter(std::string path);
    ~TextFileWriter();
    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;

    // Adds the line in Windows-1251 and CR LF.
    void AppendLine(std::string_view utf8);
    // Writes what is left and puts the file in place; throws CreateFileError(path).
    void Commit();

private:
    void Flush();
    [[noreturn]] void Fail();

    std::string path_;
    std::string temp_; // empty when writing the new file in place
    std::string buffer_;
    fs::Fd fd_;
};

} // namespace vernisel::detail
