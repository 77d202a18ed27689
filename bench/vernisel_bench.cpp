// One workload of our own code per call, for bench/run to time against its peer:
//   vernisel-bench import SRC DST       list SRC as the folder window does, then the album
//                                       sequence's import (the sources sized, ImportImages)
//   vernisel-bench pages DST N          the album sequence's image pages 1 .. N
//                                       (GenerateImagePages)
//   vernisel-bench pages-rss DST N      the same, then print the peak resident set in KiB
//   vernisel-bench list DIR             ListSourceFiles(DIR), print how many names
//   vernisel-bench fill DIR COUNT BYTES PREFIX
//                                       make COUNT files PREFIX000001.JPG ... of BYTES
//                                       pseudo-random bytes each (workload set-up, not timed);
//                                       the numbers as wide as COUNT's where it has more
//                                       than six digits, so that list order is number order
#include "builder/AlbumSequence.h"
#include "listing/FileListing.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

int Usage() {
    std::fputs("usage: vernisel-bench import SRC DST | pages DST N | pages-rss DST N | list DIR |"
               " fill DIR COUNT BYTES PREFIX\n",
               stderr);
    return 2;
}

bool ParseCount(const char* text, long long& value) {
    const char* end = text + std::strlen(text);
    const auto r = std::from_chars(text, end, value);
    return r.ec == std::errc() && r.ptr == end && value >= 0;
}

// Pseudo-random contents, so that no layer below can shortcut runs of equal bytes.
int Fill(const std::string& folder, long long count, long long bytes, const std::string& prefix) {
    std::vector<std::uint64_t> block(static_cast<std::size_t>((bytes + 7) / 8));
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    // IMG_1000000.JPG would sort between IMG_100000.JPG and IMG_100001.JPG.
    const std::size_t width = std::max<std::size_t>(6, std::to_string(count).size());
    for (long long i = 1; i <= count; ++i) {
        for (std::uint64_t& word : block) {
            // xorshift64: cheap and good enough to defeat any deduplication.
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        std::string number = std::to_string(i);
        number.insert(0, width - number.size(), '0');
        const std::string path = folder + "/" + prefix + number + ".JPG";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            std::perror(path.c_str());
            return 1;
        }
        const auto* data = reinterpret_cast<const char*>(block.data());
        for (long long done = 0; done < bytes;) {
            const ssize_t n = ::write(fd, data + done, static_cast<std::size_t>(bytes - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                std::perror(path.c_str());
                ::close(fd);
                return 1;
            }
            done += n;
        }
        if (::close(fd) != 0) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}

int Run(const std::vector<std::string_view>& args) {
    if (args.empty())
        return Usage();
    const std::string_view what = args[0];
    long long n = 0;
    if (what == "import" && args.size() == 3) {
        // The button reads the source list when it is pressed: the listing is part of
        // what the user waits for, as cp's own reading of the folder is part of cp.
        // The progress model follows the work as it does in the windows and the companion.
        // The checks before the first copy are part of it too: a second import looks at
        // every image already there and at its source.
        const std::string source(args[1]);
        vernisel::WorkProgress progress;
        vernisel::AlbumSequence sequence(
            {source, std::string(args[2]), vernisel::ListSourceFiles(source), "", false}, progress);
        if (!sequence.CheckImport().ok()) {
            std::fprintf(stderr, "vernisel-bench: the import would be refused\n");
            return 1;
        }
        sequence.Import();
        return 0;
    }
    if ((what == "pages" || what == "pages-rss") && args.size() == 3 &&
        ParseCount(std::string(args[2]).c_str(), n) && n <= INT32_MAX) {
        vernisel::WorkProgress progress;
        vernisel::AlbumSequence({"", std::string(args[1]), {}, std::string(args[2]), false},
                                progress)
            .WritePages(static_cast<std::int32_t>(n));
        if (what == "pages-rss") {
            rusage usage{};
            ::getrusage(RUSAGE_SELF, &usage);
            std::printf("%ld\n", usage.ru_maxrss); // KiB on Linux
        }
        return 0;
    }
    if (what == "list" && args.size() == 2) {
        const auto names = vernisel::ListSourceFiles(std::string(args[1]));
        std::printf("%zu\n", names.size());
        return 0;
    }
    long long bytes = 0;
    if (what == "fill" && args.size() == 5 && ParseCount(std::string(args[2]).c_str(), n) &&
        ParseCount(std::string(args[3]).c_str(), bytes))
        return Fill(std::string(args[1]), n, bytes, std::string(args[4]));
    return Usage();
}

} // namespace

int main(int argc, char** argv) {
    try {
        return Run(std::vector<std::string_view>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vernisel-bench: %s\n", e.what());
        return 1;
    }
}
