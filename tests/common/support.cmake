# The customer name test runs the tool from the bin folder.
if(TARGET common_customername_test AND TARGET kestra-custver)
  add_dependencies(common_customername_test kestra-custver)
endif()
# The log level test copies the three small tools into its own folder.
foreach(tool kestra-chips kestra-cipher kestra-custver)
  if(TARGET common_toollog_test AND TARGET ${tool})
    add_dependencies(common_toollog_test ${tool})
  endif()
endforeach()
