vorlune_fuzz(json_binary ${CMAKE_CURRENT_SOURCE_DIR}/json_binary.cpp DEPS VorluneJson)
