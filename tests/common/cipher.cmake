# The tool test runs the built kestra-cipher.
if(TARGET common_kestracipher_test AND TARGET kestra-cipher)
  add_dependencies(common_kestracipher_test kestra-cipher)
endif()
# It also deciphers the bundled chip property file the build lays out.
if(TARGET common_kestracipher_test AND TARGET chip_property_data)
  add_dependencies(common_kestracipher_test chip_property_data)
endif()
