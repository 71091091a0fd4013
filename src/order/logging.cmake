# Sources of this part of kestra_order: the log's record of an order written
# (the SHA-256 it names each file by is in kestra_common).
target_sources(kestra_order PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/OrderLog.h
  ${CMAKE_CURRENT_LIST_DIR}/OrderLog.cpp)
