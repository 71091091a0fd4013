# Sources of this part of kestra_order: the family descriptions, the chip
# facts and the options codec.
target_sources(kestra_order PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ChipFacts.h
  ${CMAKE_CURRENT_LIST_DIR}/ChipFacts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FamilyDescription.h
  ${CMAKE_CURRENT_LIST_DIR}/FamilyDescription.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FamilyTables.h
  ${CMAKE_CURRENT_LIST_DIR}/FamilyTQ60.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FamilyVX31.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FamilyVX43.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FamilyVX48.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FamilyVX36.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrderCodec.h
  ${CMAKE_CURRENT_LIST_DIR}/OrderCodec.cpp)
