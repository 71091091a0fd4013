# The template-family orders run through the built wizard library with the
# chip data, the engine module and the template archive beside it.
file(GLOB _kestra_order_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/e2e/*order_test.cpp)
foreach(src ${_kestra_order_tests})
  get_filename_component(name ${src} NAME_WE)
  target_include_directories(e2e_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/e2e/support)
  foreach(dep AureloKestra ZyCodeGen chip_property_data form_templates)
    if(TARGET ${dep})
      add_dependencies(e2e_${name} ${dep})
    endif()
  endforeach()
endforeach()

# The family dialogs as a keyboard user meets them: the widgets themselves.
if(TARGET e2e_familywindow_test)
  target_include_directories(e2e_familywindow_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/e2e/support)
  target_link_libraries(e2e_familywindow_test PRIVATE Qt6::Widgets)
  foreach(dep AureloKestra ZyCodeGen chip_property_data form_templates)
    if(TARGET ${dep})
      add_dependencies(e2e_familywindow_test ${dep})
    endif()
  endforeach()
endif()
