# The customer name test runs the tool from the bin folder.
if(TARGET common_customername_test AND TARGET kestra-custver)
  add_dependencies(common_customername_test kestra-custver)
endif()
