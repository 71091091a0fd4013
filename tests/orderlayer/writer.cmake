# The writer's tests: the helper program that writes one order (killed at
# random moments, or run twice at once), the real 7zr, and the engine module
# and template archive that the form rendering loads from the bin folder.
add_executable(orderlayer_writer_helper ${CMAKE_CURRENT_SOURCE_DIR}/orderlayer/support/WriterHelper.cpp)
target_link_libraries(orderlayer_writer_helper PRIVATE kestra_order)
target_include_directories(orderlayer_writer_helper PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/orderlayer/support)
set_target_properties(orderlayer_writer_helper PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
foreach(name writer_test writer_kill_test writer_identity_test paths_test early_pack_test)
  set(target orderlayer_${name})
  if(NOT TARGET ${target})
    message(FATAL_ERROR "tests/orderlayer/writer.cmake: no test program ${target}")
  endif()
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/orderlayer/support)
  target_compile_definitions(${target} PRIVATE
    KESTRA_WRITER_HELPER="$<TARGET_FILE:orderlayer_writer_helper>")
  add_dependencies(${target} orderlayer_writer_helper)
  foreach(dep ZyCodeGen form_templates AureloKestra)
    if(TARGET ${dep})
      add_dependencies(${target} ${dep})
    endif()
  endforeach()
endforeach()
