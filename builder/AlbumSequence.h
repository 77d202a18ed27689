#pragma once

#include "builder/ImageImport.h"
#include "builder/ImportCheck.h"
#include "builder/NameList.h"
#include "builder/WorkProgress.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vernisel {

// What an album is made of: the folders, the listed files and the count as typed.
struct AlbumOrder {
    std::string source;        // the folder of the photographs, as the folder lists give it
    std::string dest;          // the collection folder
    NameList files;            // the listed names of source, in list order
    std::string countText;     // the number of photographs, converted as StrToInt does
    bool withPictures = false; // thumbnails on the start page
};

// Which steps Run takes.
struct AlbumPlan {
    bool import = true;
    bool pages = true; // the start page, the count conversion and the image pages
    // Whether the pages are written after an import that left some files without an
    // image; otherwise Run ends there (ImportIncomplete).
    bool pagesAfterFailedImport = false;
};

struct AlbumOutcome {
    enum class End {
        Done,
        Stopped,          // a stop was asked for; step says where
        ImportIncomplete, // some files got no image, so no page was written
        Refused,          // the checks before the import found it must not start: check says why
    };
    End end = End::Done;
    // The step that was stopped, or that was next when the stop came between steps.
    WorkStage step = WorkStage::Import;
    std::optional<ImportReport> import; // when the import ran
    ImportCheck check;                  // the checks before the import, when it was planned
};

// The album's one sequence of work: the import, the start page, the count conversion,
// the image pages, in that order, with their progress in one WorkProgress. The windows
// take the steps one by one (a button each), and so do the bench and the test driver
// (a command each); the companion takes them all with Run. Every step runs on the caller's thread;
// a display on another thread reads the progress (WorkProgress::Take) and stops the work
// (WorkProgress::RequestStop): the long steps stop at their next point where nothing is half done,
// and Run starts no step after a stop.
class AlbumSequence {
public:
    AlbumSequence(AlbumOrder order, WorkProgress& progress);

    const AlbumOrder& Order() const { return order_; }

    // The listed files looked at (LookAtSources), once, for the checks, the room check
    // and the import's bytes; empty when a stop came while they were looked at. Let go
    // once the import has taken their sizes.
    const std::vector<SourceLook>& Looks();
    // Their sizes, from Looks().
    std::vector<std::uint64_t> Sizes();
    // Whether the import may start (CheckImportFolders, then FindAlbumMismatch), found
    // once and kept. Creates nothing. Call before MeasureRoom and Import: an import that
    // it refuses would copy into the wrong folder or extend an album wrongly.
    const ImportCheck& CheckImport();
    // What the import would copy against the room on the collection's disk.
    ImportRoom MeasureRoom();
    // Copies the listed files (ImportImages); a stop shows in report.cancelled.
    ImportReport Import();
    // The report of the import this sequence ran last, when it ran one: after Run
    // too, when a later step raised an error.
    const std::optional<ImportReport>& LastImport() const { return lastImport_; }
    // Writes the start page (WriteStartPage). Throws WorkCancelled when stopped, and the
    // builder's errors (ConvertError with pictures, CreateFileError).
    void WriteStartPage();
    // The count text converted (StrToInt); throws ConvertError.
    std::int32_t ConvertCount() const;
    // Writes image pages 1 .. count (GenerateImagePages). Throws WorkCancelled when
    // stopped, and CreateFileError.
    void WritePages(std::int32_t count);

    // The steps of the plan, in order; the import after CheckImport, which may refuse
    // it (End::Refused, nothing done). Before each step it looks at the stop flag
    // (RequestStop) and asks the progress's StopRequested, which a subclass may answer
    // from elsewhere (the companion's signals); a stop there or within a step ends it
    // with End::Stopped. The builder's errors other than a stop propagate.
    AlbumOutcome Run(const AlbumPlan& plan = {});

private:
    bool StopAsked() const;

    AlbumOrder order_;
    WorkProgress& progress_;
    std::optional<std::vector<SourceLook>> looks_;
    std::optional<ImportCheck> check_;
    std::optional<ImportReport> lastImport_;
};

} // namespace vernisel
