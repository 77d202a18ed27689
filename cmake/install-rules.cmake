# Everything `cmake --install` and the Debian package put in place, in one list:
# the program, its help page (at the path compiled into the program: resources/),
# the desktop entry, the AppStream metainfo and the icon in the hicolor theme.
set(resources "${PROJECT_SOURCE_DIR}/resources")

install(TARGETS vernisel RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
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
