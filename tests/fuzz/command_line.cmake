vorlune_fuzz(command_line ${CMAKE_CURRENT_SOURCE_DIR}/command_line.cpp DEPS VorluneGame)
