# The order tool's tests run the built tool and the built wizard library with
# the run-time files beside them.
foreach(name order_test loglevel_test verify_test preflight_test make_test received_test batch_test reorder_test)
  if(TARGET order_${name})
    target_link_libraries(order_${name} PRIVATE ZLIB::ZLIB)
    foreach(dep kestra-order AureloKestra ZyCodeGen chip_property_data form_templates)
      if(TARGET ${dep})
        add_dependencies(order_${name} ${dep})
      endif()
    endforeach()
  endif()
endforeach()
