# Configures and builds a fault-injection tree: the calculators and the table job's runner with the
# VORPANE_FAULT hook, in a build tree of their own beside the test tree, so the test tree's programs
# (and the home folder a package is made from) never hold the hook. With a TOOLCHAIN the tree is
# cross-built (the Windows programs, run under Wine); TARGETS, separated by commas, builds fewer.
# cmake -DSOURCE=<source> -DBINARY=<fault tree> -DGENERATOR=<generator> -DKERNEL=<auto|avx2|portable>
#       [-DTOOLCHAIN=<toolchain file>] [-DTARGETS=calvorl,...] -P build_fault_tree.cmake
set(cross)
if(TOOLCHAIN)
  set(cross -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
endif()
if(TARGETS)
  string(REPLACE "," ";" targets "${TARGETS}")
else()
  set(targets calvor calvor_f calvorh calvorh_f calvorl)
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Release
          -DVORPANE_FAULT_INJECTION=ON -DVORPANE_KERNEL=${KERNEL} -DVORPANE_BUILD_TESTS=OFF
          -DVORPANE_BUILD_BENCH=OFF -DVORPANE_BUILD_LAUNCHER=OFF ${cross}
  RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configuring the fault-injection tree failed")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${BINARY} --target ${targets}
  RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "building the fault-injection tree failed")
endif()
