vorlune_fuzz(level_reader ${CMAKE_CURRENT_SOURCE_DIR}/level_reader.cpp DEPS VorluneGame)
