# Read by CTest after the discovered tests: the computation checks run the fault tree's programs on
# the real table files (or build tables to compare with them), and carry the labels of both fixtures.
foreach(test IN LISTS computation_checks table_checks memory_faults)
  set_tests_properties("${test}" PROPERTIES FIXTURES_REQUIRED "fault_tree;table_files" LABELS "fault_tree;table_files")
endforeach()
foreach(test IN LISTS pinned_runs)
  set_tests_properties("${test}" PROPERTIES FIXTURES_REQUIRED fault_tree LABELS fault_tree)
endforeach()
