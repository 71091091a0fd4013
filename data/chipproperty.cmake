# The bundled chip property data, enciphered into ChipProperty.cfg beside the
# programs with the chip property password.
set(KESTRA_CHIP_PROPERTY_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ChipProperty.ini)
set(KESTRA_CHIP_PROPERTY_FILE ${KESTRA_BIN_DIR}/ChipProperty.cfg)

if(NOT TARGET kestra-cipher)
  message(FATAL_ERROR "kestra-cipher is not part of the build, so ChipProperty.cfg cannot be made")
endif()

# The password reaches the tool on its standard input from a private file in
# the build tree, so it never appears on a command line or in the build log.
set(_kestra_chip_password_file ${CMAKE_CURRENT_BINARY_DIR}/chip_property_password)
file(CONFIGURE OUTPUT ${_kestra_chip_password_file} CONTENT "@KESTRA_CHIP_PROPERTY_PASSWORD@\n" @ONLY)
file(CHMOD ${_kestra_chip_password_file} PERMISSIONS OWNER_READ OWNER_WRITE)

set(_kestra_chip_script ${CMAKE_CURRENT_BINARY_DIR}/encipher_chip_property.cmake)
file(CONFIGURE OUTPUT ${_kestra_chip_script} @ONLY CONTENT [==[
execute_process(
  COMMAND "${CIPHER}" encrypt "@KESTRA_CHIP_PROPERTY_SOURCE@" "@KESTRA_CHIP_PROPERTY_FILE@" --password -
  INPUT_FILE "@_kestra_chip_password_file@"
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE out
  COMMAND_ECHO NONE)
if(NOT rc EQUAL 0)
  file(REMOVE "@KESTRA_CHIP_PROPERTY_FILE@")
  message(FATAL_ERROR "kestra-cipher could not encipher the chip property data (${rc}):\n${out}")
endif()
]==])

add_custom_command(
  OUTPUT ${KESTRA_CHIP_PROPERTY_FILE}
  COMMAND ${CMAKE_COMMAND} -DCIPHER=$<TARGET_FILE:kestra-cipher> -P ${_kestra_chip_script}
  DEPENDS ${KESTRA_CHIP_PROPERTY_SOURCE} ${_kestra_chip_script} ${_kestra_chip_password_file} kestra-cipher
  COMMENT "Enciphering the chip property data into ChipProperty.cfg"
  VERBATIM)
add_custom_target(chip_property_data ALL DEPENDS ${KESTRA_CHIP_PROPERTY_FILE})
# The chip lister reads the file beside it.
if(TARGET kestra-chips)
  add_dependencies(kestra-chips chip_property_data)
endif()
