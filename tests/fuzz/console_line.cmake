vorlune_fuzz(console_line ${CMAKE_CURRENT_SOURCE_DIR}/console_line.cpp DEPS VorluneGame)
