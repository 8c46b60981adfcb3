# Read by CTest after the discovered tests: the pinned runs need Wine and the Windows fault tree.
foreach(test IN LISTS windows_pinned_runs)
  set_tests_properties("${test}" PROPERTIES FIXTURES_REQUIRED "wine;windows_fault_tree" LABELS windows)
endforeach()
