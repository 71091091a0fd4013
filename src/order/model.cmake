# Sources of this part of kestra_order: the order value and its rules, the
# order's content made in memory, and the pure pieces both front ends share.
target_sources(kestra_order PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/OrderIssue.h
  ${CMAKE_CURRENT_LIST_DIR}/Order.h ${CMAKE_CURRENT_LIST_DIR}/Order.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrderContent.h ${CMAKE_CURRENT_LIST_DIR}/OrderContent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConvertedImage.h ${CMAKE_CURRENT_LIST_DIR}/ConvertedImage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ArchiveMemberName.h ${CMAKE_CURRENT_LIST_DIR}/ArchiveMemberName.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PreflightWarnings.h ${CMAKE_CURRENT_LIST_DIR}/PreflightWarnings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReadmeText.h ${CMAKE_CURRENT_LIST_DIR}/ReadmeText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VX36RequestForm.h ${CMAKE_CURRENT_LIST_DIR}/VX36RequestForm.cpp)
