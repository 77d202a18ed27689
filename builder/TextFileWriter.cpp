#include "builder/TextFileWriter.h"

#include "builder/Errors.h"
#include "builder/FileSystem.h"
#include "builder/TextFileTargets.h"
#include "builder/Windows1251.h"

#include <utility>

// The streaming writer: a text file compared with the one there and written piece by
// piece, for the start page and SaveLines.
namespace vernisel::detail {

namespace {

using Kind = fs::Existing::Kind;

// The start page is compared and written in pieces of about this size.
constexpr std::size_t kPieceSize = std::size_t{1} << 20;

} // namespace

struct TextFileWriter::Impl {
    enum class Mode {
        Comparing, // every byte so far is the same as the earlier file's
        Writing,   // into a file of its own, not yet named
        InPlace,   // over the earlier file, in a folder that takes no new file
        Done,
    };

    explicit Impl(std::string p) : path(std::move(p)) {
        if (!Locate(folders, path, target))
            throw CreateFileError(path);
        if (target.existing.kind == Kind::File && target.existing.file)
            mode = Mode::Comparing;
        else
            StartWriting();
    }

    ~Impl() {
        if (mode == Mode::Writing)
            target.folder->maker.Discard(file);
    }

    [[noreturn]] void Fail() {
        if (mode == Mode::Writing)
            target.folder->maker.Discard(file);
        inPlace = fs::File();
        mode = Mode::Done;
        throw CreateFileError(path);
    }

    // From here on the text differs from the earlier file (or there is none): the new
    // file begins with the part that matched, copied from the earlier one.
    void StartWriting() {
        const fs::Existing& earlier = target.existing;
        if (const fs::Status created = target.folder->maker.Create(file); !created) {
            if (!FolderRefusesNewFiles(created, earlier))
                Fail();
            fs::Status error;
            inPlace = fs::OpenForRewrite(target.folder->open, target.name, false, error);
            mode = Mode::InPlace;
            if (!inPlace || !fs::SeekTo(inPlace, matched))
                Fail();
            return;
        }
        mode = Mode::Writing;
        if (matched > 0 && !fs::CopyStart(earlier.file, file.file, matched))
            Fail();
    }

    void Flush() {
        if (mode == Mode::Comparing) {
            const fs::Existing& earlier = target.existing;
            if (matched + buffer.size() <= earlier.size) {
                compare.resize(buffer.size());
                if (fs::ReadAt(earlier.file, matched, compare.data(), compare.size()) &&
                    compare == buffer) {
                    matched += buffer.size();
                    total += buffer.size();
                    buffer.clear();
                    return;
                }
            }
            StartWriting();
        }
        const fs::File& out = mode == Mode::Writing ? file.file : inPlace;
        if (!fs::WriteAll(out, buffer))
            Fail();
        total += buffer.size();
        buffer.clear();
    }

    void Commit() {
        Flush();
        if (mode == Mode::Comparing) {
            if (matched == target.existing.size) {
                mode = Mode::Done; // the same bytes: left alone, its name made durable
                target.existing.file = fs::File();
                target.folder->Found(target.name, path);
                folders.SyncNames();
                return;
            }
            StartWriting(); // the earlier file is longer: the new one is its beginning
        }
        if (mode == Mode::InPlace) {
            if (!fs::SetSize(inPlace, total) || !fs::SyncData(inPlace) || !inPlace.Close())
                Fail();
            mode = Mode::Done;
            return;
        }
        // On the disk first, then what guarded the earlier file, then named: after a power
        // cut the name holds the earlier file or the new one, whole.
        if (!fs::SyncData(file.file))
            Fail();
        if (target.existing.kind == Kind::File)
            fs::KeepAccess(file.file, target.existing.access);
        // The earlier file is closed before it is replaced: Windows refuses to replace a
        // file that is open, and a FUSE file system keeps a file that is replaced while
        // open under a hidden name of its own until it is closed.
        target.existing.file = fs::File();
        if (!Name(*target.folder, file, target.name, target.existing.kind != Kind::Absent))
            Fail();
        mode = Mode::Done;
        target.folder->named = path;
        if (const fs::Status durable = fs::SyncName(target.folder->open, target.name); !durable)
            throw CreateFileError(path, ReasonOf(durable));
        folders.SyncNames();
    }

    std::string path;
    Folders folders;
    Target target;
    Mode mode = Mode::Writing;
    fs::Unpublished file;      // Writing
    fs::File inPlace;          // InPlace
    std::uint64_t matched = 0; // bytes equal to the start of the earlier file
    std::uint64_t total = 0;   // bytes of the new text so far
    std::string buffer;
    std::string compare;
};

TextFileWriter::TextFileWriter(std::string path) : impl_(std::make_unique<Impl>(std::move(path))) {}

TextFileWriter::~TextFileWriter() = default;

void TextFileWriter::AppendLine(std::string_view utf8) {
    AppendWindows1251(impl_->buffer, utf8);
    impl_->buffer.append("\r\n");
    if (impl_->buffer.size() >= kPieceSize)
        impl_->Flush();
}

void TextFileWriter::Commit() {
    impl_->Commit();
}

} // namespace vernisel::detail
