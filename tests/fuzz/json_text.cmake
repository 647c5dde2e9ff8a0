vorlune_fuzz(json_text ${CMAKE_CURRENT_SOURCE_DIR}/json_text.cpp DEPS VorluneJson)
