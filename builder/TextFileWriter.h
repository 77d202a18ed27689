#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The machinery behind SaveLines, shared with the page writers: the start page, written
// line by line, and the image pages, written by the thousand.
//
// How a text file reaches the disk:
// - A file that already holds exactly the bytes to be written is left alone: same file,
//   same modification time.
// - Otherwise the new contents go into a file without a name in the target's folder
//   (a locked hidden ".vernisel-*.tmp" where the system has no unnamed files), and
//   only once they are on the disk does that file take the target's name, replacing an
//   earlier file in one rename. A kill or power cut at any moment leaves the earlier file
//   or the new one, whole, and at worst a hidden temporary that the next writer in that
//   folder removes.
// - A replacement keeps what guarded the earlier file: its permission bits and, where
//   this process may, its owner and group (on Windows its attributes). A symlink is
//   followed and the
//   file it leads to is replaced; the link stays.
// - A file that may not be written (see fs::Existing::writable) is left untouched and
//   raises CreateFileError, even when it already holds the right bytes.
// - In a folder that takes no new file, a file that may be written is written in place,
//   as a plain program would: then a crash can leave it part written.
namespace vernisel::detail {

// Writes many whole files in a row: the image pages of a collection, a hundred thousand
// of them. A sync of the disk per file would cost a disk round trip each, so finished
// files wait, unnamed, until a batch of them has been made durable with one sync of the
// file system; then each gets its name. A full batch is synced and named on a thread of
// its own while the next one is written, so that the disk and the processor work at the
// same time; batches get their names one after the other, in order, and Finish names the
// last one. Names that one listing of a folder shows to be absent are not looked up
// again: a file that appears there meanwhile is replaced like an earlier file.
class TextFileBatch {
public:
    TextFileBatch();
    // Gives the finished files their names where it can, but reports nothing: call
    // Finish to know.
    ~TextFileBatch();
    TextFileBatch(const TextFileBatch&) = delete;
    TextFileBatch& operator=(const TextFileBatch&) = delete;

    // Says that path is among the next files to be written, in the order they will be:
    // what stands there is looked at, and a small file read whole, by a few threads of the
    // batch's own while the files before are written, so that the disk serves several
    // files at once and the comparison of each finds its bytes in memory. A hundred or
    // so files ahead keep them busy.
    void LookAhead(const std::string& path);
    // Creates or replaces the file at path with exactly bytes. Throws
    // CreateFileError(path), after every file written before has got its name (or
    // CreateFileError for the first of those that could not).
    void Write(const std::string& path, std::string_view bytes);
    // Gives every finished file its name and makes all of it durable; throws
    // CreateFileError for the first file that did not make it.
    void Finish();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// A text file written line by line without holding all of it in memory (a start page
// for a huge count has millions of lines). Opened by the constructor, which throws
// CreateFileError(path); nothing changes under the file's name unless Commit()
// succeeds (but for the file written in place, see above). While the lines match the
// file already there, nothing is written at all.
class TextFileWriter {
public:
    explicit TextFileWriter(std::string path);
    ~TextFileWriter();
    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;

    // Adds the line in Windows-1251 and CR LF.
    void AppendLine(std::string_view utf8);
    // Writes what is left, puts the file in place and makes it durable; throws
    // CreateFileError(path).
    void Commit();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace vernisel::detail
