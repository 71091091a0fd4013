# The order layer's tests that cross-check the family dialogs share the
# module folder fixture of the family tests and a runner of their own.
file(GLOB _kestra_orderlayer_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/orderlayer/*_test.cpp)
foreach(src ${_kestra_orderlayer_tests})
  get_filename_component(name ${src} NAME_WE)
  target_include_directories(orderlayer_${name} PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/orderlayer/support
    ${CMAKE_CURRENT_SOURCE_DIR}/families/support
    ${CMAKE_CURRENT_SOURCE_DIR}/wizard/support)
endforeach()
