#include "builder/ImageImport.h"

#include "builder/Decimal.h"
#include "builder/FileSystem.h"
#include "builder/Paths.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>
#include <utility>

namespace vernisel {

namespace {

CopyFailure WriteFailure(const fs::Status& error) {
    return error.kind() == fs::ErrorKind::DiskFull ? CopyFailure::DiskFull
                                                   : CopyFailure::WriteFailed;
}

CopyFailure CreateFailure(const fs::Status& error) {
    if (error.kind() == fs::ErrorKind::TooManyOpen)
        return CopyFailure::TooManyOpenFiles;
    return error.kind() == fs::ErrorKind::DiskFull ? CopyFailure::DiskFull
                                                   : CopyFailure::NoRoomForName;
}

// How many listed files are opened ahead of the one being copied. Read one after
// another, a folder of photographs that is not in memory yet costs a full wait on the
// disk per file; with the next files already asked for, the disk serves several at
// once, and the copy of each finds its data in memory. Only files that will really be
// copied are opened.
constexpr std::size_t kReadAhead = 16;

// How many times in all a source that changes while it is copied is tried (the first
// copy included) before its number is left empty.
constexpr int kTries = 3;

// Finished copies wait unpublished until a batch of them has been made durable with
// one sync of the file system: a sync per file would cost a disk round trip each. The
// batch is bounded in files (each holds a descriptor: no more than the process has
// free beside the files opened ahead and a few to spare), in bytes and in time (what a
// crash or a kill loses is copied again by the next run, and the images should show
// up while the import goes on). Small files are bounded by time rather than by count
// where the process may hold that many: 20,000 photographs of a few kilobytes take two
// syncs, not five.
constexpr std::size_t kBatchFiles = 16384;
constexpr std::size_t kSpareFiles = 16;
constexpr std::uint64_t kBatchBytes = std::uint64_t{512} << 20;
constexpr std::chrono::milliseconds kBatchTime{1000};

constexpr std::uint64_t kWriteBackFrom = std::uint64_t{1} << 20;

// Whether the file's change time is less than a second before moment, or after it.
bool ChangedSince(const fs::FileState& state, std::chrono::system_clock::time_point moment) {
    const auto changed = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(state.changed.seconds) +
            std::chrono::nanoseconds(state.changed.nanoseconds)));
    return changed >= moment - std::chrono::seconds(1);
}

// Whether a folder's sync did its work, or the folder cannot be synced at all (held for
// naming only, or on a file system without folder syncs): its names then reach the disk
// with the file system's next commit, or through their files (SyncName).
bool SyncedOrNotSyncable(const fs::Status& synced) {
    return synced.ok() || synced.kind() == fs::ErrorKind::Unsupported;
}

std::string ImageName(std::size_t index) {
    std::string name(Decimal(static_cast<std::int64_t>(index + 1)));
    return name.append(".jpg");
}

} // namespace

std::uint64_t ImageNumber(std::string_view name) {
    return NumberBeforeSuffix(name, ".jpg");
}

namespace {

// One run of ImportImages over a source folder and an images folder that are open.
class Import {
public:
    Import(const NameList& files, WorkObserver& progress, const fs::Folder& sourceDir,
           const fs::Folder& imagesDir)
        : files_(files), progress_(progress), sourceDir_(sourceDir), imagesDir_(imagesDir),
          maker_(imagesDir) {
        // Of the descriptors still free, a quarter at most for the files opened ahead and
        // a quarter (up to kSpareFiles) left to the rest of the program; the batch takes
        // what remains.
        const std::size_t limit = fs::OpenFileLimit(kBatchFiles + kReadAhead + 256);
        const std::size_t inUse = fs::OpenFilesInUse();
        const std::size_t free = limit > inUse ? limit - inUse : 0;
        readAhead_ = std::clamp<std::size_t>(free / 4, 1, kReadAhead);
        const std::size_t spare = std::min(kSpareFiles, free / 4);
        batchFiles_ =
            free > readAhead_ + spare ? std::min(kBatchFiles, free - readAhead_ - spare) : 1;
    }

    ImportReport Run() {
        FindExistingImages();
        for (std::size_t i = 0; i < files_.size(); ++i) {
            if (progress_.StopRequested()) {
                report_.cancelled = true;
                break;
            }
            progress_.BeginItem(i, files_[i]);
            if (present_[i]) {
                // An image already there is never touched, and its source is not opened.
                ++report_.skipped;
                found_[i] = true;
            } else if (!CopyNext(i)) {
                report_.cancelled = true;
                break;
            }
            progress_.EndItem(i);
        }
        PublishBatch();
        SyncFoundNames();
        return std::move(report_);
    }

    // The numbers (from 0) that have an image at the end: made by this run (made) or
    // found (found), a bit each.
    void TakeNumbersWithImage(std::vector<bool>& made, std::vector<bool>& found) {
        made = std::move(made_);
        found = std::move(found_);
    }

private:
    struct Finished {
        std::size_t index;
        fs::Unpublished file;
    };

    void Fail(std::size_t i, CopyFailure reason) {
        report_.failed.push_back(
            {std::string(files_[i]), static_cast<std::int32_t>(i + 1), reason});
    }

    // The images found at the start, which a killed run may have named just before it
    // ended: where the folder's own sync may not reach the disk (FUSE and network file
    // systems), each name through its file, or the run could not vouch for them. An
    // image whose name could not be made durable is named among the failures.
    void SyncFoundNames() {
        // A thousand at a time (SyncNames), so that no list of them all is held.
        constexpr std::size_t kAtOnce = 1024;
        std::vector<std::size_t> found;
        std::vector<std::string> names;
        const auto sync = [&] {
            const std::vector<fs::Status> durable = fs::SyncNames(imagesDir_, names);
            for (std::size_t j = 0; j < found.size(); ++j) {
                if (!durable[j]) {
                    found_[found[j]] = false;
                    --report_.skipped;
                    Fail(found[j], CopyFailure::WriteFailed);
                }
            }
            found.clear();
            names.clear();
        };
        for (std::size_t i = 0; i < files_.size(); ++i) {
            if (!found_[i])
                continue;
            found.push_back(i);
            names.push_back(ImageName(i));
            if (found.size() == kAtOnce)
                sync();
        }
        sync();
    }

    // Numbers that have an image, from one listing of the images folder; where it
    // cannot be listed, from a look at each number. The listing also finds the hidden
    // temporary files that killed runs left, and removes them.
    void FindExistingImages() {
        const std::size_t n = files_.size();
        present_.assign(n, false);
        made_.assign(n, false);
        found_.assign(n, false);
        std::vector<std::string> temporaries;
        const bool listed = fs::ListNames(imagesDir_, [&](std::string_view name) {
            const std::uint64_t k = ImageNumber(name);
            if (k >= 1 && k <= n)
                present_[k - 1] = true;
            else if (fs::IsTemporaryName(name))
                temporaries.emplace_back(name);
        });
        for (const std::string& name : temporaries)
            fs::RemoveIfStale(imagesDir_, name);
        for (std::size_t i = 0; i < n && !listed; ++i)
            present_[i] = fs::Exists(imagesDir_, ImageName(i));
        OpenAhead();
    }

    // Keeps the next kReadAhead files to copy open, their data asked for. The files to
    // copy are those without an image, in list order: found as they are reached, rather
    // than kept in a list of their own.
    void OpenAhead() {
        for (; opened_ < next_ + readAhead_; ++opened_) {
            while (toOpen_ < files_.size() && present_[toOpen_])
                ++toOpen_;
            if (toOpen_ == files_.size())
                return;
            ahead_[opened_ % kReadAhead] = fs::OpenSource(sourceDir_, std::string(files_[toOpen_]));
            ++toOpen_;
        }
    }

    // Copies file i, the next of todo_, into an unpublished file of the batch. False
    // when the observer stopped the copy; the part copied is gone then.
    bool CopyNext(std::size_t i) {
        fs::Source in = std::move(ahead_[next_ % kReadAhead]);
        ++next_;
        // Out of descriptors (the limit is lower than it was when the batch was sized,
        // or other threads hold many): the batch is published to free its descriptors,
        // and the file is opened again.
        if (!in.file && in.error.kind() == fs::ErrorKind::TooManyOpen) {
            PublishBatch();
            in = fs::OpenSource(sourceDir_, std::string(files_[i]));
            if (!in.file && in.error.kind() == fs::ErrorKind::TooManyOpen) {
                // The files opened ahead hold the rest: they are closed and each is opened
                // again in its turn.
                for (fs::Source& ahead : ahead_)
                    ahead = fs::Source{fs::File(), 0, fs::Status(fs::ErrorKind::TooManyOpen, 0)};
                in = fs::OpenSource(sourceDir_, std::string(files_[i]));
            }
        }
        OpenAhead();
        if (!in.file) {
            const fs::ErrorKind why = in.error.kind();
            Fail(i, why == fs::ErrorKind::NotFound      ? CopyFailure::Vanished
                    : why == fs::ErrorKind::TooManyOpen ? CopyFailure::TooManyOpenFiles
                                                        : CopyFailure::Unreadable);
            return true;
        }
        fs::Unpublished out;
        fs::Status created = maker_.Create(out);
        if (!created && created.kind() == fs::ErrorKind::TooManyOpen && !batch_.empty()) {
            PublishBatch();
            created = maker_.Create(out);
        }
        if (!created) {
            Fail(i, CreateFailure(created));
            return true;
        }
        std::uint64_t bytes = 0;
        const fs::CopyResult::End end = CopyWhole(i, in.file, out.file, bytes);
        if (end != fs::CopyResult::End::Done) {
            maker_.Discard(out);
            return end != fs::CopyResult::End::Stopped;
        }
        // A large copy starts on its way to the disk now, so that the batch's sync
        // finds little left; for a small one the call would cost more than it saves.
        if (bytes >= kWriteBackFrom)
            fs::StartWriteBack(out.file);
        if (batch_.empty())
            batchStart_ = std::chrono::steady_clock::now();
        batch_.push_back({i, std::move(out)});
        batchBytes_ += bytes;
        if (batch_.size() >= batchFiles_ || batchBytes_ >= kBatchBytes ||
            std::chrono::steady_clock::now() - batchStart_ >= kBatchTime)
            PublishBatch();
        return true;
    }

    // Copies the source as it is at one moment: all of it as it is when its copy
    // begins (not at the size it had when it was opened ahead), and again when its size
    // or times changed meanwhile, or when the source read again no longer holds what
    // the copy does (a writer under way before the copy began, whose times were set
    // when its write began, or one writing through a memory map, which may not touch
    // the times at all), or when another program holds it open for writing before or
    // after. The copy gets the source's access and modification time.
    fs::CopyResult::End CopyWhole(std::size_t i, const fs::File& in, const fs::File& out,
                                  std::uint64_t& bytes) {
        for (int attempt = 1;; ++attempt) {
            // A file that another program holds open for writing is being written (or
            // may be at any moment, through a memory map): no copy of it can be trusted.
            const fs::Writers writers = fs::OpenForWriting(in);
            if (writers == fs::Writers::Some) {
                if (attempt == kTries) {
                    Fail(i, CopyFailure::Changed);
                    return fs::CopyResult::End::Failed;
                }
                continue;
            }
            // Where no lease tells of writers, every write to the file from here on is
            // seen, whatever the clock of the file system says.
            const bool watched = writers == fs::Writers::Unknown;
            if (watched)
                copier_.Watch(in);
            fs::FileState before;
            if (!fs::StateOf(in, before)) {
                Fail(i, CopyFailure::Unreadable);
                return fs::CopyResult::End::Failed;
            }
            const auto began = std::chrono::system_clock::now();
            const fs::CopyResult copied = copier_.Copy(in, out, before.size, progress_);
            if (copied.end == fs::CopyResult::End::Failed)
                Fail(i, copied.reading ? CopyFailure::Unreadable : WriteFailure(copied.error));
            if (copied.end != fs::CopyResult::End::Done)
                return copied.end;
            // The size and times after the copy tell whether the copy is of one version
            // of the file: a writer that appended, cut or rewrote it meanwhile changed
            // them.
            // The comparison is needed where no lease tells of writers, and for a file
            // changed just before its copy or during it: a write that began within the
            // same tick of the file system's clock as the first look leaves the same
            // times. Any other file is left alone by writers from before the copy to
            // after it, or its times tell.
            fs::FileState after;
            if (!fs::StateOf(in, after)) {
                Fail(i, CopyFailure::Unreadable);
                return fs::CopyResult::End::Failed;
            }
            // The second look reads the file as it is on its disk: on FUSE or a network
            // file system through a descriptor of its own, past the cache the copy just
            // filled (a write beneath FUSE or on another machine is seen by no watch).
            const bool compare = watched || ChangedSince(after, began);
            const fs::File fresh = compare ? fs::OpenUncached(in) : fs::File();
            const fs::Status same =
                compare ? copier_.Same(fresh ? fresh : in, out, copied.bytes) : fs::Status();
            if (!same && same.kind() != fs::ErrorKind::Changed) {
                Fail(i, CopyFailure::Unreadable);
                return fs::CopyResult::End::Failed;
            }
            // Looked at again only where the comparison read the file meanwhile. Where
            // no lease told of writers the first time, none tells now either.
            if (same && (!compare || fs::StateOf(in, after)) && fs::Unchanged(before, after) &&
                (watched || fs::OpenForWritingAgain(in) != fs::Writers::Some) &&
                !(watched && copier_.Written()) &&
                !(watched && WriteMayBeUnderWay(in, before, began))) {
                fs::KeepTimes(out, before);
                bytes = copied.bytes;
                return fs::CopyResult::End::Done;
            }
            if (attempt == kTries || !fs::Restart(in, out)) {
                Fail(i, CopyFailure::Changed);
                return fs::CopyResult::End::Failed;
            }
        }
    }

    // A writer that no lease tells of may be midway through one long write that began
    // before the copy: its times were set as it began, the copy and the second look may
    // both have read the half it had written, and the watch hears of it only when it
    // ends. A file changed within the second before the copy began is therefore looked at
    // again once that second is over: a write that ended meanwhile, or a new one, means
    // copy again. Only a write stalled for longer than that goes unseen.
    bool WriteMayBeUnderWay(const fs::File& in, const fs::FileState& before,
                            std::chrono::system_clock::time_point began) {
        fs::FileState state;
        if (!fs::StateOf(in, state) || !ChangedSince(state, began))
            return false;
        const auto changed = std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::seconds(state.changed.seconds) +
                std::chrono::nanoseconds(state.changed.nanoseconds)));
        const auto settled = changed + std::chrono::seconds(1);
        const auto now = std::chrono::system_clock::now();
        if (settled > now)
            std::this_thread::sleep_for(std::min<std::chrono::system_clock::duration>(
                settled - now, std::chrono::seconds(1)));
        return copier_.Written() || !fs::StateOf(in, state) || !fs::Unchanged(before, state);
    }

    // Makes the finished copies durable, then gives each its name: after a power cut,
    // an image is there whole or not at all. A number that got an image meanwhile (from
    // another run into the same collection) keeps it.
    void PublishBatch() {
        if (batch_.empty())
            return;
        // Where the file system cannot be synced as a whole (FUSE, network file systems,
        // Windows), each file on its own, all of them set on their way to the disk first.
        const bool synced = fs::SyncFileSystem(imagesDir_).ok();
        if (!synced) {
            for (const Finished& done : batch_)
                fs::StartWriteBack(done.file.file);
        }
        std::vector<std::size_t> named;
        for (Finished& done : batch_) {
            if (!synced) {
                if (const fs::Status durable = fs::SyncData(done.file.file); !durable) {
                    Fail(done.index, WriteFailure(durable));
                    maker_.Discard(done.file);
                    continue;
                }
            }
            const fs::Status published = maker_.Publish(done.file, ImageName(done.index));
            if (published) {
                named.push_back(done.index);
            } else if (published.kind() == fs::ErrorKind::Exists) {
                ++report_.skipped;
                maker_.Discard(done.file);
            } else {
                // A file that got its name but kept a hidden second one it could not lose
                // stands whole: the run cannot vouch for it, as for a name not made durable.
                const bool standing = fs::Exists(imagesDir_, ImageName(done.index));
                Fail(done.index, standing ? CopyFailure::WriteFailed : CreateFailure(published));
                maker_.Discard(done.file);
            }
        }
        // Where the folder's own sync may not reach the disk, the batch's names at once
        // (SyncNames: one flush of the folder on Windows, each name through its file
        // beneath FUSE). All names first, so that a journal beneath commits them together
        // at the first sync and the others find nothing left to do. An image whose name
        // did not make it is not counted as copied but named among the failures: the run
        // cannot vouch for it.
        std::vector<fs::Status> durable;
        if (!synced) {
            std::vector<std::string> names;
            for (const std::size_t i : named)
                names.push_back(ImageName(i));
            durable = fs::SyncNames(imagesDir_, names);
        }
        for (std::size_t j = 0; j < named.size(); ++j) {
            if (synced || durable[j]) {
                ++report_.copied;
                made_[named[j]] = true;
            } else {
                Fail(named[j], CopyFailure::WriteFailed);
            }
        }
        batch_.clear();
        batchBytes_ = 0;
    }

    const NameList& files_;
    WorkObserver& progress_;
    const fs::Folder& sourceDir_;
    const fs::Folder& imagesDir_;
    fs::FileMaker maker_;
    fs::Copier copier_;
    ImportReport report_;
    std::vector<bool> present_;
    std::vector<bool> made_;  // numbers that got their image from this run, durable
    std::vector<bool> found_; // numbers whose image was there and is durable
    std::array<fs::Source, kReadAhead> ahead_;
    std::size_t next_ = 0;   // how many files to copy were taken from ahead_
    std::size_t opened_ = 0; // how many files to copy were opened ahead
    std::size_t toOpen_ = 0; // the index in files_ from which the next one to open is sought
    std::vector<Finished> batch_;
    std::size_t batchFiles_ = kBatchFiles;
    std::size_t readAhead_ = kReadAhead;
    std::uint64_t batchBytes_ = 0;
    std::chrono::steady_clock::time_point batchStart_;
};

} // namespace

ImportRoom MeasureImportRoom(const std::string& dest, const std::vector<std::uint64_t>& sizes) {
    ImportRoom room;
    const std::string imagesFolder = ImagesFolderPath(dest);
    std::vector<bool> present(sizes.size(), false);
    if (const fs::Folder imagesDir = fs::OpenFolder(imagesFolder)) {
        fs::ListNames(imagesDir, [&](std::string_view name) {
            const std::uint64_t k = ImageNumber(name);
            if (k >= 1 && k <= sizes.size())
                present[k - 1] = true;
        });
    }
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (!present[i])
            room.toCopy += sizes[i];
    }
    for (const std::string& folder : {imagesFolder, CollectionFolderPath(dest), dest}) {
        if (fs::FreeBytes(folder, room.free)) {
            room.known = true;
            break;
        }
    }
    return room;
}

ImportReport ImportImages(const std::string& source, const std::string& dest, const NameList& files,
                          WorkObserver* observer) {
    WorkObserver quiet;
    WorkObserver& progress = observer ? *observer : quiet;

    // Failures are ignored: an existing folder is reused, and a missing one only
    // means that no copy below succeeds. A folder is made only where the one it goes in
    // is reached through no symbolic link of another user, and the images folder is
    // opened so too (the checks before the import name such a link).
    const std::string collectionFolder = CollectionFolderPath(dest);
    const std::string imagesFolder = ImagesFolderPath(dest);
    const auto mayWriteIn = [](const std::string& folder) {
        fs::Status error;
        std::string link;
        return static_cast<bool>(fs::OpenFolderToWrite(folder, error, link)) ||
               error.kind() != fs::ErrorKind::ForeignLink;
    };
    if (mayWriteIn(dest))
        fs::MakeFolder(collectionFolder);
    if (mayWriteIn(collectionFolder))
        fs::MakeFolder(imagesFolder);

    progress.Begin(files.size(), 0);
    // Opening each file relative to its folder names the same files as the full
    // forms S/F and D/wwws/images/k.jpg, without walking the whole path each time.
    const fs::Folder sourceDir = fs::OpenFolder(SourcePath(source, ""));
    fs::Status imagesError;
    std::string foreignLink;
    const fs::Folder imagesDir = fs::OpenFolderToWrite(imagesFolder, imagesError, foreignLink);
    ImportReport report;
    std::vector<bool> made;
    std::vector<bool> found;
    if (!sourceDir || !imagesDir) {
        const CopyFailure reason = !sourceDir ? CopyFailure::Vanished : CopyFailure::NoImagesFolder;
        for (std::size_t i = 0; i < files.size(); ++i)
            report.failed.push_back(
                {std::string(files[i]), static_cast<std::int32_t>(i + 1), reason});
    } else {
        Import import(files, progress, sourceDir, imagesDir);
        report = import.Run();
        import.TakeNumbersWithImage(made, found);
    }

    // The names given and the folders made are durable before the import says it is
    // done, and so are those that a killed run gave and this one found and skipped.
    // When a folder's sync fails, what it holds may be lost with the next power cut:
    // every image in it is named among the failures (it stays, whole, and the next run
    // makes its name durable again).
    bool durable = !imagesDir || SyncedOrNotSyncable(fs::SyncFolder(imagesDir));
    durable = SyncedOrNotSyncable(fs::SyncFolder(fs::OpenFolder(collectionFolder))) && durable;
    durable = SyncedOrNotSyncable(fs::SyncFolder(fs::OpenFolder(dest))) && durable;
    if (!durable) {
        for (std::size_t i = 0; i < made.size(); ++i) {
            if (!made[i] && !found[i])
                continue;
            --(made[i] ? report.copied : report.skipped);
            report.failed.push_back({std::string(files[i]), static_cast<std::int32_t>(i + 1),
                                     CopyFailure::WriteFailed});
        }
    }
    std::stable_sort(
        report.failed.begin(), report.failed.end(),
        [](const ImportProblem& a, const ImportProblem& b) { return a.number < b.number; });
    return report;
}

} // namespace vernisel
