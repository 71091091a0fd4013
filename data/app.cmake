# The application's own data: the logo and the icon beside the program, and
# the desktop entry and icons under the freedesktop locations on install.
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

include(GNUInstallDirs)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/KestraDesk.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps RENAME kestradesk.png)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/KestraDesk-128.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps RENAME kestradesk.png)
# The entry names the installed program, so it is written at install time,
# when the prefix is known.
install(CODE "
  set(KESTRADESK_EXEC \"\${CMAKE_INSTALL_PREFIX}/kestradesk/KestraDesk\")
  configure_file(\"${CMAKE_CURRENT_SOURCE_DIR}/KestraDesk.desktop.in\"
                 \"${CMAKE_BINARY_DIR}/install/kestradesk.desktop\" @ONLY)
  file(INSTALL \"${CMAKE_BINARY_DIR}/install/kestradesk.desktop\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
")
