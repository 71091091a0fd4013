# The tool test runs the built kestra-cipher.
if(TARGET common_kestracipher_test AND TARGET kestra-cipher)
  add_dependencies(common_kestracipher_test kestra-cipher)
endif()
