# The form templates packed into the password-protected FormTempl.info, each
# stored under its own name with no folder.
set(KESTRA_FORM_TEMPLATES FormTQ600 FormVX31 FormVX43 FormVX48)
set(KESTRA_FORM_TEMPLATE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/templates)
set(KESTRA_FORM_TEMPLATE_ARCHIVE ${KESTRA_BIN_DIR}/FormTempl.info)
list(TRANSFORM KESTRA_FORM_TEMPLATES PREPEND ${KESTRA_FORM_TEMPLATE_DIR}/ OUTPUT_VARIABLE _kestra_template_files)

# The password lives only in this generated script, never on a build command
# line, so neither the build log nor a verbose build shows it. The old archive
# goes first so that a removed template does not linger in it. -spd and --
# keep 7zr from reading a name as a wildcard, a list file or a switch; a null
# standard input keeps it from waiting for a password prompt.
set(_kestra_pack_script ${CMAKE_CURRENT_BINARY_DIR}/pack_form_templates.cmake)
string(JOIN "\" \"" _kestra_template_names ${KESTRA_FORM_TEMPLATES})
file(CONFIGURE OUTPUT ${_kestra_pack_script} @ONLY CONTENT [==[
file(REMOVE "@KESTRA_FORM_TEMPLATE_ARCHIVE@")
execute_process(
  COMMAND "@KESTRA_7ZR@" a -t7z -bd -y [=[-p@KESTRA_TEMPLATE_PASSWORD@]=] "@KESTRA_FORM_TEMPLATE_ARCHIVE@" -spd -- "@_kestra_template_names@"
  WORKING_DIRECTORY "@KESTRA_FORM_TEMPLATE_DIR@"
  INPUT_FILE /dev/null
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE out
  COMMAND_ECHO NONE)
if(NOT rc EQUAL 0)
  file(REMOVE "@KESTRA_FORM_TEMPLATE_ARCHIVE@")
  message(FATAL_ERROR "7zr could not pack the form templates (${rc}):\n${out}")
endif()
]==])
file(CHMOD ${_kestra_pack_script} PERMISSIONS OWNER_READ OWNER_WRITE)

add_custom_command(
  OUTPUT ${KESTRA_FORM_TEMPLATE_ARCHIVE}
  COMMAND ${CMAKE_COMMAND} -P ${_kestra_pack_script}
  DEPENDS ${_kestra_template_files} ${_kestra_pack_script}
  COMMENT "Packing the form templates into FormTempl.info"
  VERBATIM)
add_custom_target(form_templates ALL DEPENDS ${KESTRA_FORM_TEMPLATE_ARCHIVE})
