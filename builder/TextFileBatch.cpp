#include "builder/Errors.h"
#include "builder/FileSystem.h"
#include "builder/TextFileTargets.h"
#include "builder/TextFileWriter.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

// The image pages' batch: the readers that look at the files ahead, the writes, and the
// naming thread that makes a full batch durable and names it while the next is written.
namespace vernisel::detail {

namespace {

using Kind = fs::Existing::Kind;

// Finished files of a batch wait with a descriptor each until one sync of the file
// system makes them all durable; then they get their names. A sync per file would
// cost a disk round trip each: for 100,000 pages that is most of the time. Bounded in
// files (descriptors, and the memory of two batches' records) and in bytes (what a
// crash costs to write again).
constexpr std::size_t kBatchFiles = 4096;
constexpr std::uint64_t kBatchBytes = std::uint64_t{64} << 20;

// The files about to be written are looked at and read ahead by this many threads: a
// disk that has not got them in memory serves several reads at once, and a file looked
// at waits first for its entry and then for its data, each a round trip of its own.
constexpr std::size_t kReaders = 16;
// A file up to this size is read whole ahead, and let go of at once; a larger one stays
// open for the comparison.
constexpr std::uint64_t kReadWhole = std::uint64_t{64} << 10;
// Descriptors left to the rest of the program, at most, beside the batches and readers.
constexpr std::size_t kSpareFiles = 16;
// The files looked at ahead keep a large file open only with this many descriptors free.
constexpr std::size_t kKeepLargeFrom = 512;
// The writer, waiting for a file, waits for this many files at once.
constexpr std::size_t kWakeAfter = kReaders;

} // namespace

struct TextFileBatch::Impl {
    // A file written and waiting for its name: as small as it can be, as two batches of
    // them are held at once.
    struct Waiting {
        Folder* folder;
        std::string name;
        // The path as formed, where it is not the folder's path and the name (a link
        // followed), for the error.
        std::string formed;
        fs::Unpublished file;
        bool replaces;
        bool keepAccess;   // the file replaces a plain file, whose access it takes
        fs::Access access; // what guarded that file

        std::string path() const { return formed.empty() ? folder->path + name : formed; }
    };

    Impl() {
        // Sized to the descriptors still free, as few as they may be: of those, a quarter
        // at most for the readers (each holds one file while it looks), a few left to the
        // rest of the program (the folders, a file looked at again, another thread's), and
        // what remains for two batches, which hold their descriptors at once: one being
        // synced and named, the next being written. The files looked at ahead keep a large
        // file open for its comparison only where descriptors abound.
        const std::size_t limit = fs::OpenFileLimit(2 * kBatchFiles + kKeepLargeFrom);
        const std::size_t inUse = fs::OpenFilesInUse();
        const std::size_t free = limit > inUse ? limit - inUse : 0;
        maxReaders = std::min(kReaders, free / 4);
        const std::size_t spare = std::clamp<std::size_t>(free / 4, 4, kSpareFiles);
        const std::size_t left = free > maxReaders + spare ? free - maxReaders - spare : 0;
        batchFiles = std::clamp<std::size_t>(left / 2, 1, kBatchFiles);
        keepLarge = free >= kKeepLargeFrom;
        // Room for both batches once: they change places, and a vector that grew anew for
        // each batch would hold its old room and its new one at the same time.
        waiting.reserve(batchFiles);
        namingBatch.reserve(batchFiles);
    }

    ~Impl() {
        StopReaders();
        if (naming.joinable())
            naming.join();
        for (Waiting& w : waiting)
            w.folder->maker.Discard(w.file);
    }

    // --- Looking ahead ---

    // A file looked at before it is written, and its bytes when it is small.
    struct Ahead {
        std::string path;
        Target target;
        std::string earlier; // the whole file, when read
        bool read = false;
        enum class State { Waiting, Looked, Failed } state = State::Waiting;
    };

    // What stands at the name, and a small file's bytes; the file is let go of once read.
    // Runs on a reader thread: it touches only its own Ahead and the folder's descriptor.
    static void Look(Ahead& a, bool keepLarge) {
        fs::Existing& existing = a.target.existing;
        existing = fs::LookAt(a.target.folder->open, a.target.name);
        if (existing.kind != Kind::File || !existing.file)
            return;
        if (existing.size > kReadWhole) {
            if (!keepLarge)
                existing.file = fs::File(); // looked at again when it is written
            return;
        }
        a.earlier.resize(existing.size);
        a.read = fs::ReadAt(existing.file, 0, a.earlier.data(), a.earlier.size()).ok();
        existing.file = fs::File();
    }

    void ReadAhead() {
        std::unique_lock lock(mutex);
        for (;;) {
            ++idle;
            wake.wait(lock, [this] { return stopping || !pending.empty(); });
            --idle;
            if (stopping)
                return;
            Ahead& a = *pending.front();
            pending.pop_front();
            lock.unlock();
            Ahead::State state = Ahead::State::Looked;
            try {
                Look(a, keepLarge);
            } catch (...) {
                state = Ahead::State::Failed; // Write looks again
            }
            lock.lock();
            a.state = state;
            // A wake-up costs a switch of threads: only for the file the writer waits for.
            if (awaited == &a)
                looked.notify_one();
        }
    }

    // One more reader for each file asked for, up to maxReaders; false when none runs.
    bool StartReader() {
        if (readers.size() < maxReaders) {
            try {
                readers.emplace_back([this] { ReadAhead(); });
            } catch (const std::system_error&) {
                // The readers there are do the work, or none: then here and now.
            }
        }
        return !readers.empty();
    }

    void StopReaders() {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        for (std::thread& reader : readers)
            reader.join();
        readers.clear();
    }

    void LookAhead(const std::string& path) {
        Ahead next;
        next.path = path;
        if (!Place(folders, path, next.target))
            return; // Write looks again and tells
        if (!next.target.folder->MayHold(next.target.name)) {
            next.state = Ahead::State::Looked; // absent when the folder was listed
            ahead.push_back(std::move(next));
            return;
        }
        // The deque keeps its elements where they are while it grows at the back, and the
        // front is taken off only once its reader is done with it.
        ahead.push_back(std::move(next));
        Ahead& a = ahead.back();
        if (!StartReader()) {
            try {
                Look(a, keepLarge);
                a.state = Ahead::State::Looked;
            } catch (...) {
                a.state = Ahead::State::Failed;
            }
            return;
        }
        bool asleep = false;
        {
            const std::lock_guard lock(mutex);
            pending.push_back(&a);
            asleep = idle > 0;
        }
        if (asleep)
            wake.notify_one();
    }

    void Write(const std::string& path, std::string_view bytes) {
        Target target;
        bool found = false;
        std::string earlier;
        bool read = false;
        if (!ahead.empty() && ahead.front().path == path) {
            Ahead& a = ahead.front();
            {
                std::unique_lock lock(mutex);
                if (a.state == Ahead::State::Waiting) {
                    // Woken once for several files rather than once for each: the
                    // readers have the files after those to go on with meanwhile.
                    const Ahead& later = ahead[std::min(kWakeAfter, ahead.size()) - 1];
                    for (const Ahead* wanted : std::array<const Ahead*, 2>{&later, &a}) {
                        awaited = wanted;
                        looked.wait(lock,
                                    [wanted] { return wanted->state != Ahead::State::Waiting; });
                    }
                    awaited = nullptr;
                }
            }
            found = a.state == Ahead::State::Looked;
            if (found) {
                target = std::move(a.target);
                earlier = std::move(a.earlier);
                read = a.read;
            }
            ahead.pop_front();
        }
        // Bytes read ahead are those of the file at the name, not of one a link leads to.
        read = read && target.existing.kind == Kind::File;
        // A large file looked at ahead was let go of where descriptors are few, and a look
        // that failed (for want of a descriptor at that moment, say) is tried again.
        if (found && ((!read && target.existing.kind == Kind::File && !target.existing.file &&
                       target.existing.size == bytes.size()) ||
                      target.existing.kind == Kind::Unknown))
            target.existing = fs::LookAt(target.folder->open, target.name);
        if (!Locate(folders, path, target, found))
            Fail(path, target.existing.error);
        if (Holds(target.existing, read ? &earlier : nullptr, bytes, buffer)) {
            // Left alone: same file, same modification time; its name is made durable
            // at the end.
            try {
                target.folder->Found(target.name, path);
            } catch (...) {
                Publish();
                throw;
            }
            return;
        }
        fs::Unpublished file;
        fs::Status created = target.folder->maker.Create(file);
        if (TooManyOpen(created) && (!waiting.empty() || naming.joinable())) {
            // Other threads hold more descriptors than there were when the batch was
            // sized: the files written so far get their names, which frees theirs.
            Publish();
            created = target.folder->maker.Create(file);
        }
        if (!created) {
            if (!FolderRefusesNewFiles(created, target.existing))
                Fail(path, created);
            fs::Status error;
            fs::File out = fs::OpenForRewrite(target.folder->open, target.name, true, error);
            if (!out || !fs::WriteAll(out, bytes) || !fs::SyncData(out) || !out.Close())
                Fail(path, error);
            return;
        }
        if (!fs::WriteAll(file.file, bytes)) {
            target.folder->maker.Discard(file);
            Fail(path);
        }
        const bool replaces = target.existing.kind != Kind::Absent;
        // Only what guarded the earlier file is wanted from here; the file itself is let
        // go of before the batch may replace it: Windows refuses to replace an open file.
        target.existing.file = fs::File();
        const std::string& at = target.folder->path;
        const bool formedElsewhere = path.size() != at.size() + target.name.size() ||
                                     path.compare(0, at.size(), at) != 0 ||
                                     path.compare(at.size(), std::string::npos, target.name) != 0;
        waiting.push_back({target.folder, std::move(target.name),
                           formedElsewhere ? path : std::string(), std::move(file), replaces,
                           target.existing.kind == Kind::File, target.existing.access});
        waitingBytes += bytes.size();
        if (waiting.size() >= batchFiles || waitingBytes >= kBatchBytes)
            HandOff();
    }

    // The files written before stay; then the error for path, with why where it tells
    // that no descriptor was left.
    [[noreturn]] void Fail(const std::string& path, const fs::Status& why = {}) {
        Publish();
        throw CreateFileError(path, ReasonOf(why));
    }

    // Makes the files of batch durable, then gives each its name, in order. A file whose
    // data might not be on the disk never gets its name: after a power cut a name holds
    // the earlier file or the new one, whole. Returns the path of the first file that did
    // not make it (the files after it are discarded), or "" when all did. Runs on the
    // naming thread as well, so it touches only the batch's files and their folders'
    // names.
    static std::string SyncAndName(std::vector<Waiting>& batch) {
        std::string failed;
        std::size_t i = 0;
        try {
            // One sync per file system for the lot. A file alone is synced alone, which
            // does not wait for everything else the file system holds.
            // A folder whose file system could not be synced is tried once, not once
            // for each of its files.
            std::vector<const Folder*> synced;
            if (batch.size() > 1) {
                std::vector<const Folder*> tried;
                for (const Waiting& w : batch) {
                    if (std::find(tried.begin(), tried.end(), w.folder) != tried.end())
                        continue;
                    tried.push_back(w.folder);
                    if (fs::SyncFileSystem(w.folder->open))
                        synced.push_back(w.folder);
                }
            }
            for (; i < batch.size(); ++i) {
                Waiting& w = batch[i];
                // Where the file system could not be synced as a whole (a folder that may
                // only be searched, or a write that failed somewhere), each file on its own.
                const bool durable =
                    std::find(synced.begin(), synced.end(), w.folder) != synced.end() ||
                    fs::SyncData(w.file.file);
                if (!durable)
                    break;
                // A replacement takes what guarded the earlier file only now, just before
                // its name: until then it is its owner's to read and write, so that a
                // cleaner can always take a leftover of a killed run. (A journal commits
                // the change no later than the name.)
                if (w.keepAccess)
                    fs::KeepAccess(w.file.file, w.access);
                if (!Name(*w.folder, w.file, w.name, w.replaces))
                    break;
                if (w.folder->named.empty())
                    w.folder->named = w.path();
            }
            // Where a folder's own sync may not reach the disk (FUSE, Windows), the names
            // of each folder at once (SyncNames). All are named first, so that a journal
            // beneath commits them at the first sync and the others find nothing left to
            // do. The first name that did not make it is the error.
            std::size_t firstLost = i;
            for (std::size_t k = 0; k < i; ++k) {
                const Folder* folder = batch[k].folder;
                if (std::find(synced.begin(), synced.end(), folder) != synced.end())
                    continue;
                synced.push_back(folder); // its names, all of them now
                std::vector<std::string> names;
                std::vector<std::size_t> at;
                for (std::size_t j = k; j < i; ++j) {
                    if (batch[j].folder == folder) {
                        names.push_back(batch[j].name);
                        at.push_back(j);
                    }
                }
                const std::vector<fs::Status> durable = fs::SyncNames(folder->open, names);
                for (std::size_t j = 0; j < durable.size(); ++j) {
                    if (!durable[j]) {
                        firstLost = std::min(firstLost, at[j]);
                        break;
                    }
                }
            }
            if (firstLost < i)
                failed = batch[firstLost].path();
            if (i < batch.size() && failed.empty())
                failed = batch[i].path();
        } catch (...) {
            failed = i < batch.size() ? batch[i].path() : std::string();
        }
        for (; i < batch.size(); ++i)
            batch[i].folder->maker.Discard(batch[i].file);
        batch.clear();
        return failed;
    }

    // A full batch is synced and named on a thread of its own while the next one is
    // written, so that the disk and the processor work at the same time; one batch at a
    // time, in order. Where no thread can be started, here and now.
    void HandOff() {
        WaitForNaming();
        namingBatch.swap(waiting); // the batch named last is empty, its room kept
        waitingBytes = 0;
        try {
            naming = std::thread([this] { namingFailed = SyncAndName(namingBatch); });
        } catch (...) {
            namingFailed = SyncAndName(namingBatch);
            WaitForNaming();
        }
    }

    // Waits for the batch being named. When a file of it did not make it, the files
    // written since are discarded and its error is thrown: no later file gets its name.
    void WaitForNaming() {
        if (naming.joinable())
            naming.join();
        if (namingFailed.empty())
            return;
        for (Waiting& w : waiting)
            w.folder->maker.Discard(w.file);
        waiting.clear();
        waitingBytes = 0;
        throw CreateFileError(std::exchange(namingFailed, {}));
    }

    // Names every file written so far, here and now.
    void Publish() {
        WaitForNaming();
        waitingBytes = 0;
        const std::string failed = SyncAndName(waiting);
        if (!failed.empty())
            throw CreateFileError(failed);
    }

    void Finish() {
        Publish();
        folders.SyncNames();
    }

    Folders folders;
    // The files looked at ahead, in the order they will be written; those not yet taken by
    // a reader; the readers.
    std::deque<Ahead> ahead;
    std::deque<Ahead*> pending;
    std::vector<std::thread> readers;
    std::mutex mutex;
    std::condition_variable wake;   // a reader: a file to look at, or the end
    std::condition_variable looked; // the writer: a file looked at
    std::size_t idle = 0;           // readers waiting for a file to look at
    const Ahead* awaited = nullptr; // the file the writer waits for
    bool stopping = false;
    std::vector<Waiting> waiting;
    std::uint64_t waitingBytes = 0;
    std::size_t batchFiles = kBatchFiles;
    std::size_t maxReaders = kReaders;
    bool keepLarge = true;
    std::string buffer; // the earlier file, to compare
    // The batch on the naming thread; the first of its paths that failed, once it ends.
    std::vector<Waiting> namingBatch;
    std::thread naming;
    std::string namingFailed;
};

TextFileBatch::TextFileBatch() : impl_(std::make_unique<Impl>()) {}

TextFileBatch::~TextFileBatch() {
    try {
        impl_->Publish();
    } catch (...) {
        // Finish reports what fails; on the way out of an error nothing more can be done.
    }
}

void TextFileBatch::LookAhead(const std::string& path) {
    impl_->LookAhead(path);
}

void TextFileBatch::Write(const std::string& path, std::string_view bytes) {
    impl_->Write(path, bytes);
}

void TextFileBatch::Finish() {
    impl_->Finish();
}

} // namespace vernisel::detail
