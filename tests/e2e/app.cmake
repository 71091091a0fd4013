# The application's orders run the program laid out in the bin folder.
if(TARGET e2e_app_order_test)
  foreach(dep KestraDesk AureloKestra ZyCodeGen chip_property_data form_templates kestradesk_data)
    if(TARGET ${dep})
      add_dependencies(e2e_app_order_test ${dep})
    endif()
  endforeach()
endif()
