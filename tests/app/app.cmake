# The screenshot test looks at the Qt widgets themselves; it reads the
# bundled chip data from the bin folder.
if(TARGET app_screenshots_test)
  target_link_libraries(app_screenshots_test PRIVATE Qt6::Widgets)
  if(TARGET chip_property_data)
    add_dependencies(app_screenshots_test chip_property_data)
  endif()
endif()

# The main dialog's tests also load the built wizard library.
if(TARGET app_maindialog_test)
  foreach(dep AureloKestra ZyCodeGen chip_property_data)
    if(TARGET ${dep})
      add_dependencies(app_maindialog_test ${dep})
    endif()
  endforeach()
endif()

# The keyboard tests run the main window on the Qt backend.
if(TARGET app_window_keys_test)
  target_link_libraries(app_window_keys_test PRIVATE Qt6::Widgets)
endif()
