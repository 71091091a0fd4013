# The family tests share the module folder fixture of the wizard tests.
file(GLOB _kestra_family_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/families/*_test.cpp)
foreach(src ${_kestra_family_tests})
  get_filename_component(name ${src} NAME_WE)
  target_include_directories(families_${name} PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/families/support ${CMAKE_CURRENT_SOURCE_DIR}/wizard/support)
endforeach()
