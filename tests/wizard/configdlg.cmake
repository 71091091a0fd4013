# The configuration dialog tests drive a test-only family dialog, and the form
# tests render with the built engine module and the packed template archive.
foreach(target wizard_configdlgbase_test wizard_formfile_test)
  if(TARGET ${target})
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/wizard/support/TestFamilyDlg.cpp)
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/wizard/support)
  endif()
endforeach()
if(TARGET wizard_formfile_test)
  foreach(dep ZyCodeGen form_templates)
    if(TARGET ${dep})
      add_dependencies(wizard_formfile_test ${dep})
    endif()
  endforeach()
endif()

# Engine modules that fail to load an engine, each in its own folder under
# the name the wizard library looks for.
if(TARGET wizard_formfile_test)
  foreach(variant noexport createfails)
    set(fake fake_codegen_${variant})
    add_library(${fake} MODULE ${CMAKE_CURRENT_SOURCE_DIR}/wizard/support/FakeCodeGen.cpp)
    target_include_directories(${fake} PRIVATE ${CMAKE_SOURCE_DIR}/src/order)
    set_target_properties(${fake} PROPERTIES
      OUTPUT_NAME ZyCodeGen
      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fakes/${variant}
      CXX_VISIBILITY_PRESET hidden)
    add_dependencies(wizard_formfile_test ${fake})
  endforeach()
  target_compile_definitions(fake_codegen_createfails PRIVATE FAKE_CODEGEN_CREATE_FAILS)
  target_compile_definitions(wizard_formfile_test PRIVATE KESTRA_FAKE_CODEGEN_DIR="${CMAKE_BINARY_DIR}/tests/fakes")
endif()
