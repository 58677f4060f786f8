# The media board's registers, G1 DMA, DIMM commands and serial EEPROM on
# arbitrary register traffic over small game images.
qv_fuzz(media_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/media_fuzz.cpp LIBS qv_board)
