# The family dialogs on HEX and S-record images against the built tool: the
# window's order is made through the wizard library the application loads.
if(TARGET e2e_windowformats_test)
  target_link_libraries(e2e_windowformats_test PRIVATE kestradesk_core)
  foreach(dep kestra-order AureloKestra ZyCodeGen chip_property_data form_templates)
    if(TARGET ${dep})
      add_dependencies(e2e_windowformats_test ${dep})
    endif()
  endforeach()
endif()
