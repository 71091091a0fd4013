# The legal clauses of the VX36 request form, read beside the wizard library.
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/VX36Clauses.txt ${KESTRA_BIN_DIR}/VX36Clauses.txt COPYONLY)
