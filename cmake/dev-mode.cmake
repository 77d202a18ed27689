# What only developers build, each behind its option from variables.cmake: the test
# suite, the libFuzzer targets and the benchmarks.
if(VERNISEL_BUILD_TESTS)
    enable_testing()
    add_subdirectory(tests)
endif()

if(VERNISEL_BUILD_FUZZ)
    add_subdirectory(tests/fuzz)
endif()

if(VERNISEL_BUILD_BENCH)
    add_subdirectory(bench)
endif()
