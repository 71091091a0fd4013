# Rules of the ui tests. Also run as a script (cmake -DKESTRA_SCAN_ROOT=...
# -P ui.cmake): then it fails when a Qt Widgets header is included outside
# the Qt backend src/ui/qt/.
if(DEFINED KESTRA_SCAN_ROOT)
  file(GLOB_RECURSE sources
    ${KESTRA_SCAN_ROOT}/src/*.h ${KESTRA_SCAN_ROOT}/src/*.hpp ${KESTRA_SCAN_ROOT}/src/*.cpp
    ${KESTRA_SCAN_ROOT}/tools/*.h ${KESTRA_SCAN_ROOT}/tools/*.hpp ${KESTRA_SCAN_ROOT}/tools/*.cpp)
  set(offenders "")
  foreach(src ${sources})
    if(src MATCHES "/src/ui/qt/")
      continue()
    endif()
    file(STRINGS ${src} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line ${lines})
      if(line MATCHES "[<\"/](QtWidgets|QWidget|QDialog|QApplication|QMainWindow|QPushButton|QLabel|QLineEdit|QComboBox|QCheckBox|QRadioButton|QGroupBox|QSpinBox|QToolButton|QAbstractButton|QMessageBox|QFileDialog|QMenu|QAction|QToolTip|QLayout|QVBoxLayout|QHBoxLayout|QGridLayout|QFrame|QButtonGroup|QStyle)[>\"./]")
        list(APPEND offenders "${src}: ${line}")
      endif()
    endforeach()
  endforeach()
  if(offenders)
    list(JOIN offenders "\n  " text)
    message(FATAL_ERROR "Qt Widgets headers outside src/ui/qt/:\n  ${text}")
  endif()
  message(STATUS "No Qt Widgets header outside src/ui/qt/")
  return()
endif()

add_test(NAME ui_no_widgets_outside_qt_backend
  COMMAND ${CMAKE_COMMAND} -DKESTRA_SCAN_ROOT=${CMAKE_SOURCE_DIR} -P ${CMAKE_CURRENT_LIST_FILE})

# The Qt-only tests look at the widgets themselves.
foreach(test ui_qt_test ui_mainthread_test)
  if(TARGET ${test})
    target_link_libraries(${test} PRIVATE Qt6::Widgets Qt6::Test)
  endif()
endforeach()
