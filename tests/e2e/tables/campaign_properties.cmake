# Read by CTest after the discovered tests: the table job's cut-off tests need both table files and the
# campaign's seed, and carry the labels of both.
foreach(test IN LISTS tables_campaign)
  set_tests_properties("${test}" PROPERTIES FIXTURES_REQUIRED "table_files;campaign_seed" LABELS "table_files;campaign")
endforeach()
