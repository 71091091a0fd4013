# Sources of this part of kestra_order: the log's record of an order written
# and the SHA-256 it names each file by.
target_sources(kestra_order PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/OrderLog.h
  ${CMAKE_CURRENT_LIST_DIR}/OrderLog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Sha256.h
  ${CMAKE_CURRENT_LIST_DIR}/Sha256.cpp)
target_link_libraries(kestra_order PRIVATE PkgConfig::NETTLE)
