# Install.cmake: where `cmake --install` puts the suite on a Linux system, and the Debian package that
# `cpack -G DEB` makes of the same rules. The build tree keeps its ready-to-run home folder; installed,
# the programs go on PATH and the shipped files into share/vorpane/ in the home folder's own layout
# (bin/, doc/, md5/md5.txt), from which the launcher makes each user a home of their own.
include(GNUInstallDirs)

set(VORPANE_CALCULATORS calvor calvor_f calvorh calvorh_f calvorl)
# The batch-engine tools and the core-by-core test; they stand beside the calculators, which they run.
set(VORPANE_TOOLS vorpane-split vorpane-merge vorpane-cores)
set(VORPANE_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/vorpane)
set(VORPANE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/vorpane)
set(VORPANE_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
set(VORPANE_PACKAGING_OUT ${PROJECT_BINARY_DIR}/packaging)
# Directories made by the install are 0755 whatever the umask of the one who installs.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The shipped files, as shipped/ lists them for the build tree's home.
get_directory_property(shipped_bin DIRECTORY ${PROJECT_SOURCE_DIR}/shipped DEFINITION VORPANE_SHIPPED_BIN)
get_directory_property(shipped_doc DIRECTORY ${PROJECT_SOURCE_DIR}/shipped DEFINITION VORPANE_SHIPPED_DOC)
foreach(f ${shipped_bin})
  # Scripts keep their execute bit, so the copies made from them run as they do in the build tree.
  if(f MATCHES "\\.sh$")
    install(PROGRAMS ${PROJECT_SOURCE_DIR}/shipped/${f} DESTINATION ${VORPANE_SHARE_DIR}/bin)
  else()
    install(FILES ${PROJECT_SOURCE_DIR}/shipped/${f} DESTINATION ${VORPANE_SHARE_DIR}/bin)
  endif()
endforeach()
foreach(f ${shipped_doc})
  get_filename_component(sub ${f} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/shipped/${f} DESTINATION ${VORPANE_SHARE_DIR}/${sub})
endforeach()

# The programs. The launcher is `Vorpane` at the root of the build tree's home and `vorpane` on PATH.
install(TARGETS ${VORPANE_CALCULATORS} ${VORPANE_TOOLS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(VORPANE_MAN_PAGES calvor.1 vorpane-split.1 vorpane-cores.1)
if(TARGET Vorpane)
  install(PROGRAMS $<TARGET_FILE:Vorpane> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME vorpane)
  install(FILES ${VORPANE_PACKAGING}/vorpane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${VORPANE_PACKAGING}/icons/vorpane.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${VORPANE_PACKAGING}/icons/${size}x${size}/vorpane.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  list(APPEND VORPANE_MAN_PAGES vorpane.1)
endif()

# Manual pages and the Debian changelog, compressed as Debian wants them: gzip -9 without a name or
# time stamp, so the same sources give the same bytes. The other calculators' pages are links to
# calvor's, which describes all five.
find_program(VORPANE_GZIP gzip REQUIRED)
set(man_out ${VORPANE_PACKAGING_OUT}/man)
set(compressed "")
foreach(page ${VORPANE_MAN_PAGES})
  add_custom_command(OUTPUT ${man_out}/${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${man_out}
    COMMAND ${VORPANE_GZIP} -9nc ${VORPANE_PACKAGING}/man/${page} > ${man_out}/${page}.gz
    DEPENDS ${VORPANE_PACKAGING}/man/${page} VERBATIM)
  list(APPEND compressed ${man_out}/${page}.gz)
  install(FILES ${man_out}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
file(MAKE_DIRECTORY ${man_out})
foreach(name calvor_f calvorh calvorh_f calvorl)
  file(CREATE_LINK calvor.1.gz ${man_out}/${name}.1.gz SYMBOLIC)
  install(FILES ${man_out}/${name}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
# vorpane-split's page describes vorpane-merge too.
file(CREATE_LINK vorpane-split.1.gz ${man_out}/vorpane-merge.1.gz SYMBOLIC)
install(FILES ${man_out}/vorpane-merge.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
add_custom_command(OUTPUT ${VORPANE_PACKAGING_OUT}/changelog.gz
  COMMAND ${VORPANE_GZIP} -9nc ${VORPANE_PACKAGING}/debian/changelog > ${VORPANE_PACKAGING_OUT}/changelog.gz
  DEPENDS ${VORPANE_PACKAGING}/debian/changelog VERBATIM)
list(APPEND compressed ${VORPANE_PACKAGING_OUT}/changelog.gz)
add_custom_target(vorpane_install_docs ALL DEPENDS ${compressed})
install(FILES ${VORPANE_PACKAGING}/debian/copyright ${VORPANE_PACKAGING_OUT}/changelog.gz
        DESTINATION ${VORPANE_DOC_DIR})
install(FILES ${VORPANE_PACKAGING}/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME vorpane)

# Last: when the install strips (`--strip`, and the package), strip the renamed launcher too and
# drop from all six the sections Debian's own stripping drops; then list the digests of what a user's home made from these files holds. They are taken
# from the installed files, after stripping, so the list checks whatever this install wrote.
install(CODE "
  set(VORPANE_STRIP \"${CMAKE_STRIP}\")
  set(VORPANE_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(VORPANE_SHARE_DIR \"${VORPANE_SHARE_DIR}\")
  set(VORPANE_CALCULATORS \"${VORPANE_CALCULATORS}\")
  set(VORPANE_TOOLS \"${VORPANE_TOOLS}\")
  set(VORPANE_SHIPPED_BIN \"${shipped_bin}\")
  set(VORPANE_SHIPPED_DOC \"${shipped_doc}\")
  set(VORPANE_HAS_LAUNCHER \"$<TARGET_EXISTS:Vorpane>\")
  set(VORPANE_DIGEST_SCRATCH \"${VORPANE_PACKAGING_OUT}/md5.txt\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/InstallDigests.cmake\")
")

# The Debian package: `cpack -G DEB` in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorpane)
set(CPACK_PACKAGE_VENDOR "Vorpane developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "trial-division prime calculators for 64-bit intervals")
set(CPACK_PACKAGE_DESCRIPTION
    "Vorpane lists every prime of an interval of unsigned 64-bit integers and
proves each candidate by trial division with tables of 32-bit divisors,
checking every verdict by a second method, so that a run is also a test of
the machine.

Five console calculators (calvor, calvor_f, calvorh, calvorh_f, calvorl) run
as long, resumable batch jobs driven by a small configuration file; the
launcher, vorpane, is a Qt dialog that starts them and their preset tests in
a terminal window.")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The maintainer is named the same in the changelog, the copyright file, the manual pages and the
# calculators' banner. A build tree configured before keeps the former name in its cache: drop it.
if(CPACK_DEBIAN_PACKAGE_MAINTAINER STREQUAL "Vorpane maintainers <vorpane@example.org>")
  unset(CPACK_DEBIAN_PACKAGE_MAINTAINER CACHE)
endif()
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vorpane developers <team@vorpane.example.org>" CACHE STRING
    "Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vorpane.example.org/")
# Library dependencies come from the binaries (dpkg-shlibdeps); the rest is what the launcher uses at
# run time: the desktop's open action, a terminal for the commands, a CJK font for its captions, and
# Qt's own Chinese texts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "xdg-utils, xterm, sensible-utils, fonts-wqy-microhei | fonts-noto-cjk | fonts-arphic-ukai | fonts-arphic-uming, qt6-translations-l10n")
# An editor and a pager for the text files the desktop cannot open, shown in xterm instead.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "nano | editor, less")
include(CPack)
