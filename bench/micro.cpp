// In-process figures that hyperfine cannot see: building one page text, and sorting
// the names of a big folder the way the file list orders them.
#include "builder/ImagePages.h"
#include "listing/FileListing.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

void BM_BuildImagePage(benchmark::State& state) {
    std::int32_t k = 1;
    for (auto _ : state) {
        std::string page = vernisel::BuildImagePage(k, k - 1, k + 1);
        benchmark::DoNotOptimize(page);
        k = k == 99999 ? 1 : k + 1;
    }
}
BENCHMARK(BM_BuildImagePage);

// Camera-style names in the shuffled order a directory hands them out.
std::vector<std::string> FolderNames(std::size_t count) {
    std::vector<std::string> names;
    names.reserve(count);
    char name[32];
    std::size_t j = 0;
    for (std::size_t i = 0; i < count; ++i) {
        j = (j + 7919) % count; // 7919 is prime, so this visits every number once
        std::snprintf(name, sizeof name, i % 3 ? "IMG_%06zu.JPG" : "dsc%06zu.jpg", j);
        names.emplace_back(name);
    }
    return names;
}

void BM_SortNames(benchmark::State& state) {
    const std::vector<std::string> names = FolderNames(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> copy = names;
        state.ResumeTiming();
        vernisel::SortNames(copy);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortNames)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
