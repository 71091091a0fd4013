# The bundled-data tests read build/bin/ChipProperty.cfg and run kestra-chips.
if(TARGET common_chipdata_test)
  if(TARGET chip_property_data)
    add_dependencies(common_chipdata_test chip_property_data)
  endif()
  if(TARGET kestra-chips)
    add_dependencies(common_chipdata_test kestra-chips)
  endif()
endif()
