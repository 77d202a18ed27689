# Everything `cmake --install` and the Debian package put in place, in one list:
# the program and its command-line companion, their manual pages (the companion's
# also in Russian) and the companion's translations, the help page (at
# the path compiled into the program: resources/), the desktop entry, the AppStream
# metainfo, the icon in the hicolor theme, and the package's copyright and changelog.
set(resources "${PROJECT_SOURCE_DIR}/resources")

install(TARGETS vernisel vernisel-album RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${PROJECT_BINARY_DIR}/resources/man/vernisel.1.gz"
    "${PROJECT_BINARY_DIR}/resources/man/vernisel-album.1.gz"
    DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${PROJECT_BINARY_DIR}/resources/man/ru/vernisel-album.1.gz"
    DESTINATION "${CMAKE_INSTALL_MANDIR}/ru/man1")
foreach(language ${VERNISEL_ALBUM_LANGUAGES})
    install(FILES "${PROJECT_BINARY_DIR}/cli/locale/${language}/LC_MESSAGES/vernisel-album.mo"
        DESTINATION "${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES")
endforeach()
install(FILES "${resources}/help.html" DESTINATION "${CMAKE_INSTALL_DATADIR}/vernisel")
install(FILES "${resources}/vernisel.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${PROJECT_BINARY_DIR}/resources/org.example.Vernisel.metainfo.xml"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${resources}/icons/vernisel.svg"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
foreach(size 16 32 48 64 128 256)
    install(FILES "${resources}/icons/${size}/vernisel.png"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
install(FILES "${PROJECT_SOURCE_DIR}/packaging/copyright"
    "${PROJECT_BINARY_DIR}/packaging/changelog.gz"
    DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/vernisel")
