vorlune_fuzz(sheet_json ${CMAKE_CURRENT_SOURCE_DIR}/sheet_json.cpp DEPS VorluneGame)
