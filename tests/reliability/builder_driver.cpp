// A tiny command-line front to the collection builder, so that a test can run one
// step of the album sequence in a child process, with a fault shim preloaded or a
// signal sent at any moment:
//   builder_driver [--progress] [--report] import SOURCE DEST [NAME...]
//   builder_driver [--progress] startpage DEST COUNT pictures|plain
//   builder_driver [--progress] [--open-files N] pages DEST N
// Prints "ok" and exits 0, or prints the error the operation raised and exits 1;
// a wrong command line exits 2. With --progress each item prints "item I" (from 0)
// the moment it begins, so that a test can strike in the middle of the work; with
// --report the import prints "failed K REASON" for each number that got no image; with
// --counts it prints "copied C skipped S" first; --open-files N lets the process hold no
// more than N descriptors (soft and hard limit), which makes the batches small;
// --without-lease takes CAP_LEASE out of the process's effective set, so that root may
// lease only its own files, as any user; --as-user UID runs the work as that user (and
// group of the same number), without root's rights.
#include "builder/AlbumSequence.h"
#include "builder/Errors.h"

#include <cstdio>
#include <grp.h>
#include <linux/capability.h>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

int Usage() {
    std::fputs("usage: builder_driver [--progress] [--report] import SOURCE DEST [NAME...]\n"
               "       builder_driver [--progress] startpage DEST COUNT pictures|plain\n"
               "       builder_driver [--progress] [--open-files N] pages DEST N\n",
               stderr);
    return 2;
}

// The progress model, which with --progress prints each item as it begins. Writes
// straight to the descriptor: a line must be out before the work goes on.
class PrintProgress : public vernisel::WorkProgress {
public:
    explicit PrintProgress(bool print) : print_(print) {}

    void BeginItem(std::uint64_t index, std::string_view name) override {
        WorkProgress::BeginItem(index, name);
        if (!print_)
            return;
        const std::string line = "item " + std::to_string(index) + "\n";
        for (std::size_t done = 0; done < line.size();) {
            const ssize_t n = ::write(STDOUT_FILENO, line.data() + done, line.size() - done);
            if (n <= 0)
                return;
            done += static_cast<std::size_t>(n);
        }
    }

private:
    bool print_;
};

const char* ReasonName(vernisel::CopyFailure reason) {
    using vernisel::CopyFailure;
    switch (reason) {
    case CopyFailure::Unreadable:
        return "Unreadable";
    case CopyFailure::Vanished:
        return "Vanished";
    case CopyFailure::Changed:
        return "Changed";
    case CopyFailure::DiskFull:
        return "DiskFull";
    case CopyFailure::NoRoomForName:
        return "NoRoomForName";
    case CopyFailure::NoImagesFolder:
        return "NoImagesFolder";
    case CopyFailure::TooManyOpenFiles:
        return "TooManyOpenFiles";
    case CopyFailure::WriteFailed:
        break;
    }
    return "WriteFailed";
}

bool DropLeaseCapability() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    data[CAP_LEASE / 32].effective &= ~(1u << (CAP_LEASE % 32));
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool progress = false;
    bool report = false;
    bool counts = false;
    while (!args.empty() && args[0].starts_with("--")) {
        if (args[0] == "--progress")
            progress = true;
        else if (args[0] == "--report")
            report = true;
        else if (args[0] == "--counts")
            counts = true;
        else if (args[0] == "--without-lease") {
            if (!DropLeaseCapability())
                return Usage();
        } else if (args[0] == "--as-user" && args.size() > 1) {
            const auto id = static_cast<uid_t>(std::stoul(args[1]));
            if (::setgroups(0, nullptr) != 0 || ::setresgid(id, id, id) != 0 ||
                ::setresuid(id, id, id) != 0)
                return Usage();
            args.erase(args.begin());
        } else if (args[0] == "--open-files" && args.size() > 1) {
            const auto n = static_cast<rlim_t>(std::stoul(args[1]));
            const rlimit limit{n, n};
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
                return Usage();
            args.erase(args.begin());
        } else
            return Usage();
        args.erase(args.begin());
    }
    if (args.empty())
        return Usage();
    PrintProgress printer(progress);
    try {
        const std::string_view command = args[0];
        if (command == "import" && args.size() >= 3) {
            vernisel::AlbumSequence sequence(
                {args[1], args[2], {args.begin() + 3, args.end()}, "", false}, printer);
            const vernisel::ImportReport result = sequence.Import();
            if (counts)
                std::printf("copied %llu skipped %llu\n",
                            static_cast<unsigned long long>(result.copied),
                            static_cast<unsigned long long>(result.skipped));
            if (report) {
                for (const auto& problem : result.failed)
                    std::printf("failed %d %s\n", problem.number, ReasonName(problem.reason));
            }
        } else if (command == "startpage" && args.size() == 4 &&
                   (args[3] == "pictures" || args[3] == "plain")) {
            vernisel::AlbumSequence({"", args[1], {}, args[2], args[3] == "pictures"}, printer)
                .WriteStartPage();
        } else if (command == "pages" && args.size() == 3) {
            vernisel::AlbumSequence sequence({"", args[1], {}, args[2], false}, printer);
            sequence.WritePages(sequence.ConvertCount());
        } else {
            return Usage();
        }
    } catch (const vernisel::CreateFileError& error) {
        // The reason, as the data it is, after the message.
        const bool tooManyOpen = error.Reason() == vernisel::CreateFileReason::TooManyOpenFiles;
        std::printf("%s%s\n", error.what(), tooManyOpen ? " [TooManyOpenFiles]" : "");
        return 1;
    } catch (const vernisel::BuildError& error) {
        std::printf("%s\n", error.what());
        return 1;
    }
    std::printf("ok\n");
    return 0;
}
