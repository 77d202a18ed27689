# vernisel_set_warnings(<target>): the warning set every target of ours builds with.
# Warnings are errors only where VERNISEL_WARNINGS_AS_ERRORS is on (the presets): a
# newer compiler's new warnings must not break a packager's build.
function(vernisel_set_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(VERNISEL_WARNINGS_AS_ERRORS)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
