#include "builder/ImageImport.h"

#include "builder/Decimal.h"
#include "builder/FileSystem.h"
#include "builder/Paths.h"

#include <array>
#include <cerrno>
#include <utility>

namespace vernisel {

namespace {

CopyFailure WriteFailure(int error) {
    return error == ENOSPC || error == EDQUOT ? CopyFailure::DiskFull : CopyFailure::WriteFailed;
}

// How many listed files are opened ahead of the one being copied. Read one after
// another, a folder of photographs that is not in memory yet costs a full wait on the
// disk per file; with the next files already asked for, the disk serves several at
// once, and the copy of each finds its data in memory.
constexpr std::size_t kReadAhead = 16;

} // namespace

std::string_view DescribeFailure(CopyFailure reason) {
    switch (reason) {
    case CopyFailure::Unreadable:
        return "файл не читается";
    case CopyFailure::Vanished:
        return "файл исчез из папки";
    case CopyFailure::Changed:
        return "файл менялся во время копирования";
    case CopyFailure::DiskFull:
        return "на диске коллекции нет места";
    case CopyFailure::NoRoomForName:
        return "не удалось создать файл в папке изображений";
    case CopyFailure::WriteFailed:
        break;
    }
    return "ошибка записи копии";
}

ImportReport ImportImages(const std::string& source, const std::string& dest,
                          const std::vector<std::string>& files, WorkObserver* observer) {
    WorkObserver quiet;
    WorkObserver& watch = observer ? *observer : quiet;
    ImportReport report;
    const auto fail = [&](std::size_t i, CopyFailure reason) {
        report.failed.push_back({files[i], static_cast<std::int32_t>(i + 1), reason});
    };

    // Failures are ignored: an existing folder is reused, and a missing one only
    // means that no copy below succeeds.
    fs::MakeFolder(CollectionFolderPath(dest));
    const std::string imagesFolder = ImagesFolderPath(dest);
    fs::MakeFolder(imagesFolder);

    watch.Begin(files.size(), 0);
    // Opening each file relative to its folder names the same files as the full
    // forms S/F and D/wwws/images/k.jpg, without walking the whole path each time.
    const fs::Fd sourceDir = fs::OpenFolder(SourcePath(source, ""));
    const fs::Fd imagesDir = fs::OpenFolder(imagesFolder);
    if (!sourceDir || !imagesDir) {
        const CopyFailure reason = !sourceDir ? CopyFailure::Vanished : CopyFailure::NoRoomForName;
        for (std::size_t i = 0; i < files.size(); ++i)
            fail(i, reason);
        return report;
    }

    fs::Copier copier;
    std::string target;
    std::array<fs::Source, kReadAhead> ahead;
    for (std::size_t i = 0; i < files.size() && i < kReadAhead; ++i)
        ahead[i] = fs::OpenSource(sourceDir, files[i]);
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (watch.StopRequested()) {
            report.cancelled = true;
            break;
        }
        watch.BeginItem(i, files[i]);
        fs::Source& slot = ahead[i % kReadAhead];
        const fs::Fd in = std::move(slot.fd);
        const std::uint64_t size = slot.size;
        const int openError = slot.error;
        if (i + kReadAhead < files.size())
            slot = fs::OpenSource(sourceDir, files[i + kReadAhead]);

        target.assign(Decimal(static_cast<std::int64_t>(i + 1))).append(".jpg");
        if (!in) {
            // An image already there is never touched, whatever its source does now.
            if (fs::Exists(imagesDir, target))
                ++report.skipped;
            else
                fail(i, openError == ENOENT ? CopyFailure::Vanished : CopyFailure::Unreadable);
            watch.EndItem(i);
            continue;
        }
        // Created exclusively: an image that an earlier import put there is never touched.
        fs::Fd out = fs::CreateNew(imagesDir, target);
        if (!out) {
            if (errno == EEXIST)
                ++report.skipped;
            else
                fail(i, errno == ENOSPC || errno == EDQUOT ? CopyFailure::DiskFull
                                                           : CopyFailure::NoRoomForName);
            watch.EndItem(i);
            continue;
        }
        const fs::CopyResult copied = copier.Copy(in.get(), out.get(), size, watch);
        const bool closed = out.Close();
        const int closeError = errno;
        // A copy that fails part-way must not leave a truncated image that a
        // later import would then keep.
        if (!closed || copied.end != fs::CopyResult::End::Done)
            fs::Remove(imagesDir, target);
        if (copied.end == fs::CopyResult::End::Stopped) {
            report.cancelled = true;
            break;
        }
        if (copied.end == fs::CopyResult::End::Failed)
            fail(i, copied.reading ? CopyFailure::Unreadable : WriteFailure(copied.error));
        else if (!closed)
            fail(i, WriteFailure(closeError));
        else
            ++report.copied;
        watch.EndItem(i);
    }
    return report;
}

} // namespace vernisel
