# build_package.cmake: the package tests' fixture: makes the Debian package afresh in a folder of its
# own (-DOUT=<folder> -DCONFIG=<build>/CPackConfig.cmake), so a package built by hand is left alone.
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
execute_process(COMMAND "${CPACK}" -G DEB -B "${OUT}" --config "${CONFIG}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cpack -G DEB failed (it needs dpkg-dev for the library dependencies)")
endif()
