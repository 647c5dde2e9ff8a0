vorlune_fuzz(save_file ${CMAKE_CURRENT_SOURCE_DIR}/save_file.cpp DEPS VorluneGame)
