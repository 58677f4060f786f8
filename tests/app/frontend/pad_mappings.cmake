# Gamepad mappings from gamecontrollerdb.txt and settings.ini through the
# front end's input record, with SDL's virtual joysticks.
qv_test(pad_mappings_tests LABEL frontend
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pad_mappings_test.cpp
  LIBS qv_app)
