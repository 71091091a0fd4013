# Every JSON document of kestra-order and kestra-chips checked against its
# file in docs/schema by Debian's python3-jsonschema (its own interpreter, so
# a Python of another origin with another jsonschema is not picked up).
find_program(KESTRA_DEBIAN_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT KESTRA_DEBIAN_PYTHON)
  message(FATAL_ERROR "The schema test needs /usr/bin/python3 (Debian packages python3 and python3-jsonschema)")
endif()
add_test(NAME order_json_documents_match_their_schema_files
  COMMAND ${KESTRA_DEBIAN_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/order/validate_schemas.py
          ${KESTRA_BIN_DIR} ${CMAKE_SOURCE_DIR}/docs/schema)
set_tests_properties(order_json_documents_match_their_schema_files PROPERTIES
  TIMEOUT 300
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${KESTRA_TEST_HOME};XDG_CONFIG_HOME=${KESTRA_TEST_HOME}/.config;XDG_RUNTIME_DIR=${KESTRA_TEST_HOME}/runtime")
foreach(dep kestra-order kestra-chips AureloKestra ZyCodeGen chip_property_data form_templates)
  if(NOT TARGET ${dep})
    message(FATAL_ERROR "The schema test needs the target ${dep}")
  endif()
endforeach()
