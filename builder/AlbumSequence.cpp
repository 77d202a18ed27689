#include "builder/AlbumSequence.h"

#include "builder/CountConversion.h"
#include "builder/ImagePages.h"
#include "builder/StartPage.h"

#include <utility>

namespace vernisel {

AlbumSequence::AlbumSequence(AlbumOrder order, WorkProgress& progress)
    : order_(std::move(order)), progress_(progress) {}

bool AlbumSequence::StopAsked() const {
    // The flag a window sets, or a stop the observer hears of in its own way (the
    // companion's signals).
    return progress_.Stopping() || progress_.StopRequested();
}

const std::vector<SourceLook>& AlbumSequence::Looks() {
    if (!looks_) {
        std::vector<SourceLook> found =
            LookAtSources(order_.source, order_.files, [this] { return StopAsked(); });
        // Looks cut short by a stop are taken again next time.
        if (found.size() != order_.files.size()) {
            static const std::vector<SourceLook> none;
            return none;
        }
        looks_ = std::move(found);
    }
    return *looks_;
}

std::vector<std::uint64_t> AlbumSequence::Sizes() {
    // Made anew each time rather than kept: for a folder of a million files it would
    // hold another eight bytes a file for the whole run.
    const std::vector<SourceLook>& looks = Looks();
    std::vector<std::uint64_t> sizes;
    if (looks.size() != order_.files.size())
        return sizes;
    // One more than the files, for the progress's running sum (WorkProgress::Start).
    sizes.reserve(looks.size() + 1);
    for (const SourceLook& look : looks)
        sizes.push_back(look.size);
    return sizes;
}

const ImportCheck& AlbumSequence::CheckImport() {
    if (check_)
        return *check_;
    ImportCheck check = CheckImportFolders(order_.source, order_.dest, order_.files);
    if (check.ok()) {
        const std::vector<SourceLook>& looks = Looks();
        // A stop while the sources were looked at: nothing is known yet, and the
        // caller stops before the import.
        if (looks.size() != order_.files.size()) {
            static const ImportCheck unknown;
            return unknown;
        }
        check.mismatch = FindAlbumMismatch(order_.dest, order_.files, looks);
        if (check.mismatch.numbers != 0) {
            check.refusal = ImportRefusal::AlbumMismatch;
            check.folder = order_.dest;
        }
    }
    check_ = std::move(check);
    return *check_;
}

ImportRoom AlbumSequence::MeasureRoom() {
    return MeasureImportRoom(order_.dest, Sizes());
}

ImportReport AlbumSequence::Import() {
    std::vector<std::uint64_t> sizes = Sizes();
    // The import has no use for the looks: their room goes to the copying.
    looks_.reset();
    progress_.Start(WorkStage::Import, std::move(sizes));
    lastImport_ = ImportImages(order_.source, order_.dest, order_.files, &progress_);
    return *lastImport_;
}

void AlbumSequence::WriteStartPage() {
    progress_.Start(WorkStage::StartPage);
    vernisel::WriteStartPage(order_.dest, order_.countText, order_.withPictures, &progress_);
}

std::int32_t AlbumSequence::ConvertCount() const {
    return StrToInt(order_.countText);
}

void AlbumSequence::WritePages(std::int32_t count) {
    progress_.Start(WorkStage::ImagePages);
    GenerateImagePages(order_.dest, count, &progress_);
}

AlbumOutcome AlbumSequence::Run(const AlbumPlan& plan) {
    AlbumOutcome outcome;
    const auto stopped = [&](WorkStage step) {
        outcome.end = AlbumOutcome::End::Stopped;
        outcome.step = step;
        return outcome;
    };
    if (plan.import) {
        if (StopAsked()) {
            return stopped(WorkStage::Import);
        }
        outcome.check = CheckImport();
        if (StopAsked()) {
            return stopped(WorkStage::Import);
        }
        if (!outcome.check.ok()) {
            outcome.end = AlbumOutcome::End::Refused;
            return outcome;
        }
        outcome.import = Import();
        if (outcome.import->cancelled) {
            return stopped(WorkStage::Import);
        }
        if (plan.pages && !outcome.import->failed.empty() && !plan.pagesAfterFailedImport) {
            outcome.end = AlbumOutcome::End::ImportIncomplete;
            return outcome;
        }
    }
    if (!plan.pages) {
        return outcome;
    }
    // As the collection window: the start page first, then the count converted for the
    // pages, so that a count that does not convert still gets its start page when it
    // has no pictures.
    WorkStage step = WorkStage::StartPage;
    try {
        if (StopAsked()) {
            return stopped(step);
        }
        WriteStartPage();
        step = WorkStage::ImagePages;
        if (StopAsked()) {
            return stopped(step);
        }
        WritePages(ConvertCount());
    } catch (const WorkCancelled&) {
        return stopped(step);
    }
    outcome.step = WorkStage::ImagePages;
    return outcome;
}

} // namespace vernisel
