# The build's options. A plain `cmake -S . -B build` builds the program and nothing
# else, with warnings shown but not fatal, so that a packager, or a compiler newer than
# ours, needs only the build dependencies. The developer options below are for those
# who work on Vernisel; the presets in CMakePresets.json turn them on.
option(VERNISEL_WARNINGS_AS_ERRORS "Developer option: treat compiler warnings as errors" OFF)
option(VERNISEL_BUILD_TESTS "Developer option: build the test suite (needs GoogleTest)" OFF)
option(VERNISEL_BUILD_BENCH "Developer option: build the benchmarks" OFF)
option(VERNISEL_BUILD_FUZZ "Developer option: build the libFuzzer targets (needs clang; scripts/fuzz)" OFF)
option(VERNISEL_HELP_FROM_SOURCE "Developer option: a build that is not installed finds the help page in the source tree" OFF)
