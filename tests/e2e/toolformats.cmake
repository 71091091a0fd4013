# kestra-order on HEX, S-record and ELF images runs the built tool with the
# run-time files beside it.
if(TARGET e2e_toolformats_test)
  foreach(dep kestra-order AureloKestra ZyCodeGen chip_property_data form_templates)
    if(TARGET ${dep})
      add_dependencies(e2e_toolformats_test ${dep})
    endif()
  endforeach()
endif()
