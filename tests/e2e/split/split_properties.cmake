# Read by CTest after the discovered tests: the split tests that need the real table files or the
# fault-injection tree carry that fixture's label beside their own.
foreach(test IN LISTS split_table_tests)
  set_tests_properties("${test}" PROPERTIES LABELS "split;table_files")
endforeach()
foreach(test IN LISTS split_fault_tests)
  set_tests_properties("${test}" PROPERTIES LABELS "split;fault_tree")
endforeach()
