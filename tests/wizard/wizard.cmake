# The library test loads the built module and the bundled chip property data
# from the bin folder.
if(TARGET wizard_wizardlib_test)
  foreach(dep AureloKestra chip_property_data)
    if(TARGET ${dep})
      add_dependencies(wizard_wizardlib_test ${dep})
    endif()
  endforeach()
endif()
