# Sources of this part of kestra_order: reading a finished order back (its
# form through its own layout, its archive, the verdict and the comparison of
# two orders), the chip as its order sees it, and a re-order's previous order.
target_sources(kestra_order PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ChipDelivery.h ${CMAKE_CURRENT_LIST_DIR}/ChipDelivery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChipDescription.h ${CMAKE_CURRENT_LIST_DIR}/ChipDescription.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrderFormText.h ${CMAKE_CURRENT_LIST_DIR}/OrderFormText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrderArchive.h ${CMAKE_CURRENT_LIST_DIR}/OrderArchive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrivateTemporaryFolder.h ${CMAKE_CURRENT_LIST_DIR}/PrivateTemporaryFolder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrderVerify.h ${CMAKE_CURRENT_LIST_DIR}/OrderVerify.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrderDiff.h ${CMAKE_CURRENT_LIST_DIR}/OrderDiff.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PreviousOrder.h ${CMAKE_CURRENT_LIST_DIR}/PreviousOrder.cpp)
# The engine's tag scanner (Qt Core only), so a form is read where its
# template's tags stand.
target_link_libraries(kestra_order PUBLIC zycodegen_core)
