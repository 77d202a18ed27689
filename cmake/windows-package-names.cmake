# Read by cpack before each generator runs (CPACK_PROJECT_CONFIG_FILE): the file
# name of each of the Windows packages; the archive holds one folder, named as it is,
# with everything in it.
if(CPACK_GENERATOR STREQUAL "NSIS")
    set(CPACK_PACKAGE_FILE_NAME "vernisel-${CPACK_PACKAGE_VERSION}-setup")
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
elseif(CPACK_GENERATOR STREQUAL "ZIP")
    set(CPACK_PACKAGE_FILE_NAME "vernisel-${CPACK_PACKAGE_VERSION}-portable")
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
