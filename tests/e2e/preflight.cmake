# The pre-flight question in the real program, and its order verified by the tool.
if(TARGET e2e_preflight_window_test)
  foreach(dep KestraDesk kestra-order AureloKestra ZyCodeGen chip_property_data form_templates kestradesk_data)
    if(TARGET ${dep})
      add_dependencies(e2e_preflight_window_test ${dep})
    endif()
  endforeach()
endif()
