# The Windows installer and portable archive (cmake --preset windows, then cpack in
# build/windows; scripts/package windows does both):
#   vernisel-<version>-setup.exe      NSIS: the programs and the help page under
#                                     Program Files, Start-menu entries, an uninstaller
#   vernisel-<version>-portable.zip   the same files in one folder, to run from anywhere
# The help page (Windows' own, assembled in resources/) lies beside the program, where
# F1 looks for it; the copyright text beside both (copyright.txt, which Notepad opens).
# Each program goes in once its target is built here: the windows (vernisel.exe) and
# the companion (vernisel-album.exe, once the builder has its Windows file system).
set(resources "${PROJECT_SOURCE_DIR}/resources")

foreach(program vernisel vernisel-album)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION .)
    endif()
endforeach()
install(FILES "${VERNISEL_HELP_PAGE}" DESTINATION .)
install(FILES "${PROJECT_SOURCE_DIR}/packaging/copyright" DESTINATION . RENAME copyright.txt)

set(CPACK_GENERATOR "NSIS;ZIP")
set(CPACK_PACKAGE_NAME "Vernisel")
set(CPACK_PACKAGE_VENDOR "Vernisel")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Vernisel")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Vernisel")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}")
# File names, and the archive's one folder, per generator (set when cpack runs each).
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/windows-package-names.cmake")

# NSIS: a 64-bit Unicode installer (the programs are 64-bit; Wine without its 32-bit
# part runs only such installers) into the 64-bit Program Files, in Russian, from the
# script packaging/windows/NSIS.template.in (UTF-8, so Cyrillic texts pass): no
# licence page, as the project's copyright (packaging/copyright) grants nothing to
# accept; the program's icon for the installer, the uninstaller and the entry in the
# system's list of programs; «Запустить Vernisel» on the last page; the program's name
# and version in place of NSIS's own at the foot of each page.
list(APPEND CMAKE_MODULE_PATH "${PROJECT_SOURCE_DIR}/packaging/windows")
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME "Vernisel") # also the Start-menu folder
set(CPACK_NSIS_DISPLAY_NAME "Vernisel")
set(CPACK_NSIS_MUI_ICON "${resources}/windows/vernisel.ico")
set(CPACK_NSIS_MUI_UNIICON "${resources}/windows/vernisel.ico")
set(CPACK_NSIS_URL_INFO_ABOUT "${PROJECT_HOMEPAGE_URL}")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY ".")
if(TARGET vernisel)
    set(CPACK_PACKAGE_EXECUTABLES "vernisel" "Vernisel")
    set(CPACK_NSIS_INSTALLED_ICON_NAME "vernisel.exe")
    set(CPACK_NSIS_MUI_FINISHPAGE_RUN "vernisel.exe")
endif()
set(CPACK_NSIS_MENU_LINKS "help.html" "Vernisel — справка")

include(CPack)
