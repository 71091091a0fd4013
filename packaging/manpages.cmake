# One man page per program, written by help2man from its --help and
# --version, so a page never tells other than the program does.
find_program(KESTRA_HELP2MAN help2man)
find_program(KESTRA_GZIP gzip REQUIRED)
if(KESTRA_HELP2MAN)
  option(KESTRA_BUILD_MANPAGES "Write the man pages with help2man" ON)
else()
  option(KESTRA_BUILD_MANPAGES "Write the man pages with help2man" OFF)
endif()
if(KESTRA_BUILD_MANPAGES AND NOT KESTRA_HELP2MAN)
  message(FATAL_ERROR "KESTRA_BUILD_MANPAGES needs help2man (Debian package help2man)")
endif()
if(NOT KESTRA_BUILD_MANPAGES)
  message(STATUS "Man pages off: help2man not found (Debian package help2man)")
endif()

if(KESTRA_BUILD_MANPAGES)
  set(KESTRA_MAN_KestraDesk "prepare chip order documents in a window")
  set(KESTRA_MAN_kestra-order "make, explain, verify and compare chip orders without a window")
  set(KESTRA_MAN_kestra-cipher "encipher, decipher and edit the passwords of container files")
  set(KESTRA_MAN_kestra-custver "write and read the customer name file")
  set(KESTRA_MAN_kestra-chips "list the chips of the chip property file")

  set(_kestra_man_pages "")
  foreach(program ${KESTRA_PROGRAMS})
    set(page ${CMAKE_CURRENT_BINARY_DIR}/man/${program}.1)
    # KestraDesk answers --help without a window, but Qt is told not to look
    # for a display all the same.
    add_custom_command(OUTPUT ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
      COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
              ${KESTRA_HELP2MAN} --no-info --section=1 --name=${KESTRA_MAN_${program}}
              --output=${page} $<TARGET_FILE:${program}>
      COMMAND ${KESTRA_GZIP} -9nf ${page}
      DEPENDS ${program}
      COMMENT "Writing the man page of ${program}")
    list(APPEND _kestra_man_pages ${page}.gz)
  endforeach()
  add_custom_target(kestra_man_pages ALL DEPENDS ${_kestra_man_pages})
  install(FILES ${_kestra_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
