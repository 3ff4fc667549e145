# `make package`: a Debian package with belsetup and its menu entry. The
# package depends on what belsetup and the belvora it carries need at run time.
include(GNUInstallDirs)
install(TARGETS belsetup RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES belsetup.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/shipped/belvora.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME belvora)
set(CPACK_PACKAGE_VENDOR "Belvora")
set(CPACK_PACKAGE_CONTACT "Belvora <belvora@belvora.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://belvora.org/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bells of schools and factories from timetables (installer)")
set(CPACK_PACKAGE_DESCRIPTION "Belvora rings the bells of a school, a factory, a shop or a square from \
timetables. This package installs belsetup, which puts Belvora into a folder of the user's \
choice (~/Belmusic unless another is chosen), keeps and upgrades the timetables already there \
and brings over those of the Windows edition.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, xdg-utils")
# Worked out when the package is made, from the built programs.
set(CPACK_BELVORA_PROGRAMS
  "${BELVORA_PROGRAM_DIR}/belvora;${BELVORA_PROGRAM_DIR}/lib/belvora-ffmpeg.so;${CMAKE_CURRENT_BINARY_DIR}/belsetup")
set(CPACK_BELVORA_PLUGINS "libqt6sql6-sqlite, qt6-qpa-plugins")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/PackageDepends.cmake)
include(CPack)
