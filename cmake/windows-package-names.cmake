# Read by cpack before each generator runs (CPACK_PROJECT_CONFIG_FILE): the file
# name of each of the Windows packages.
if(CPACK_GENERATOR STREQUAL "NSIS")
    set(CPACK_PACKAGE_FILE_NAME "vernisel-${CPACK_PACKAGE_VERSION}-setup")
elseif(CPACK_GENERATOR STREQUAL "ZIP")
    set(CPACK_PACKAGE_FILE_NAME "vernisel-${CPACK_PACKAGE_VERSION}-portable")
endif()
