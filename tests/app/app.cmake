# The screenshot test looks at the Qt widgets themselves; it reads the
# bundled chip data from the bin folder.
if(TARGET app_screenshots_test)
  target_link_libraries(app_screenshots_test PRIVATE Qt6::Widgets)
  if(TARGET chip_property_data)
    add_dependencies(app_screenshots_test chip_property_data)
  endif()
endif()
