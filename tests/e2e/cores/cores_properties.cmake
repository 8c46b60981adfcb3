# Read by CTest after the discovered tests: the vorpane-cores tests run the fault tree's calculator and
# carry its label beside their own.
foreach(test IN LISTS cores_e2e)
  set_tests_properties("${test}" PROPERTIES LABELS "cores;fault_tree")
endforeach()
