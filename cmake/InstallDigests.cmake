# InstallDigests.cmake: run at install time (install(CODE) in Install.cmake), after every file is in
# place. Finishes stripping the programs when the install strips, then writes share/vorpane/md5/md5.txt:
# the digests, under the names a user's home gives them, of what such a home holds: the shipped files
# in bin/ and their restore copies in bin/backup/, the guide in doc/, and the calculators, which the
# home reaches through links bin/<name> -> <prefix>/bin/<name>. The launcher itself is not in a home.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")

# install(TARGETS) has stripped the calculators already; the launcher, installed under another name,
# is stripped here. Debian strips the compiler's .comment and the .note section as well.
if(CMAKE_INSTALL_DO_STRIP AND VORPANE_STRIP)
  set(programs ${VORPANE_CALCULATORS} ${VORPANE_TOOLS})
  if(VORPANE_HAS_LAUNCHER)
    list(APPEND programs vorpane)
  endif()
  foreach(name ${programs})
    execute_process(COMMAND "${VORPANE_STRIP}" --strip-unneeded --remove-section=.comment --remove-section=.note
                            "${root}/${VORPANE_BINDIR}/${name}"
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "Could not strip ${root}/${VORPANE_BINDIR}/${name}")
    endif()
  endforeach()
endif()

set(digests "")
foreach(f ${VORPANE_SHIPPED_BIN})
  file(MD5 "${root}/${VORPANE_SHARE_DIR}/bin/${f}" md5)
  string(APPEND digests "${md5}  bin/${f}\n" "${md5}  bin/backup/${f}\n")
endforeach()
foreach(f ${VORPANE_SHIPPED_DOC})
  file(MD5 "${root}/${VORPANE_SHARE_DIR}/${f}" md5)
  string(APPEND digests "${md5}  ${f}\n")
endforeach()
foreach(name ${VORPANE_CALCULATORS})
  file(MD5 "${root}/${VORPANE_BINDIR}/${name}" md5)
  string(APPEND digests "${md5}  bin/${name}\n")
endforeach()

# Written beside the build, then installed like any file, so the install manifest lists it.
file(WRITE "${VORPANE_DIGEST_SCRATCH}" "${digests}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${VORPANE_SHARE_DIR}/md5" TYPE FILE
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ FILES "${VORPANE_DIGEST_SCRATCH}")
