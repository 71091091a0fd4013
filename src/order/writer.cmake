# Sources of this part of kestra_order: the order writer, the form rendering,
# the order's paths, and the runners they need (the archiver, the engine).
target_sources(kestra_order PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ArchiveReplacement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ArchiverPack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChildProcess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CodeGenHandle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EarlyOrderPack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FormRendering.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestraLib.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrderLock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrderPaths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrderWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrivateCache.h
  ${CMAKE_CURRENT_LIST_DIR}/PrivateCache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StagedPack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WriteBehind.cpp)
