# The Debian package, made from the build as it stands (cpack, in a folder of
# the test's own), unpacked into a scratch root with dpkg -x, and its programs
# run from there: they must find their libraries and data inside that root.
find_program(KESTRA_DPKG_DEB dpkg-deb)
if(NOT KESTRA_DPKG_DEB)
  message(FATAL_ERROR "The package test needs dpkg-deb (Debian package dpkg)")
endif()
add_test(NAME package_installs_and_runs_from_a_scratch_root
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/package/package_test.sh
          ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR} ${PROJECT_VERSION})
set_tests_properties(package_installs_and_runs_from_a_scratch_root PROPERTIES
  TIMEOUT 600
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${KESTRA_TEST_HOME};XDG_CONFIG_HOME=${KESTRA_TEST_HOME}/.config;XDG_RUNTIME_DIR=${KESTRA_TEST_HOME}/runtime")
