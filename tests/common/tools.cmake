# The lister test copies the built kestra-chips into its own folder.
if(TARGET common_kestrachips_test AND TARGET kestra-chips)
  add_dependencies(common_kestrachips_test kestra-chips)
endif()
