# Sources of this part of kestra_order.
target_sources(kestra_order PRIVATE ${CMAKE_CURRENT_LIST_DIR}/OrderIssue.h)
