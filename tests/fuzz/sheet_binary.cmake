vorlune_fuzz(sheet_binary ${CMAKE_CURRENT_SOURCE_DIR}/sheet_binary.cpp DEPS VorluneGame)
