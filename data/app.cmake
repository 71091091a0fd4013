# The application's own data: the logo and the icon beside the program
# (packaging/ installs them, with the desktop entry and the icons).
set(KESTRADESK_DATA_FILES CorvaneLogo.png KestraDesk.png)
set(KESTRADESK_DATA_OUTPUTS "")
foreach(name ${KESTRADESK_DATA_FILES})
  add_custom_command(OUTPUT ${KESTRA_BIN_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_SOURCE_DIR}/${name} ${KESTRA_BIN_DIR}/${name}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}
    COMMENT "Laying out ${name}")
  list(APPEND KESTRADESK_DATA_OUTPUTS ${KESTRA_BIN_DIR}/${name})
endforeach()
add_custom_target(kestradesk_data ALL DEPENDS ${KESTRADESK_DATA_OUTPUTS})

# Building the program lays out everything it reads at run time.
if(TARGET KestraDesk)
  foreach(dep chip_property_data form_templates kestradesk_data)
    if(TARGET ${dep})
      add_dependencies(KestraDesk ${dep})
    endif()
  endforeach()
endif()
