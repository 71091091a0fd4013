# Programs that use the built module, the packed templates or the tools.
foreach(_kestra_codegen_test codegen_templates_test codegen_module_test)
  if(TARGET ${_kestra_codegen_test})
    add_dependencies(${_kestra_codegen_test} ZyCodeGen form_templates)
    target_include_directories(${_kestra_codegen_test} PRIVATE ${CMAKE_BINARY_DIR}/generated)
    target_compile_definitions(${_kestra_codegen_test} PRIVATE
      KESTRA_7ZR_PATH="${KESTRA_7ZR}" KESTRA_NM_PATH="${CMAKE_NM}")
  endif()
endforeach()
