# vernisel_set_warnings(<target>): the warning set every target of ours builds with.
# Warnings are errors only where VERNISEL_WARNINGS_AS_ERRORS is on (the presets): a
# newer compiler's new warnings must not break a packager's build.
# Beyond -Wall -Wextra -Wpedantic: every narrowing and sign change made explicit,
# no shadowed names, no cast that drops const or hides what it does, checked format
# strings. The last three are C++ only; a target may mix C and C++ sources.
function(vernisel_set_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic
        -Wconversion -Wsign-conversion -Wshadow -Wcast-qual -Wformat=2 -Wundef
        -Wnull-dereference -Wdouble-promotion -Wimplicit-fallthrough
        "$<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast;-Wnon-virtual-dtor;-Woverloaded-virtual>")
    if(VERNISEL_WARNINGS_AS_ERRORS)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
