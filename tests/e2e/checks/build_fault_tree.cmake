# Configures and builds the fault-injection tree: the calculators and the table job's runner with the
# VORPANE_FAULT hook, in a build tree of their own beside the test tree, so the test tree's programs
# (and the home folder a package is made from) never hold the hook.
# cmake -DSOURCE=<source> -DBINARY=<fault tree> -DGENERATOR=<generator> -DKERNEL=<auto|avx2|portable> -P build_fault_tree.cmake
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Release
          -DVORPANE_FAULT_INJECTION=ON -DVORPANE_KERNEL=${KERNEL} -DVORPANE_BUILD_TESTS=OFF
          -DVORPANE_BUILD_BENCH=OFF -DVORPANE_BUILD_LAUNCHER=OFF
  RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configuring the fault-injection tree failed")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${BINARY} --target calvor calvor_f calvorh calvorh_f calvorl
  RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "building the fault-injection tree failed")
endif()
