vorlune_fuzz(json_roundtrip ${CMAKE_CURRENT_SOURCE_DIR}/json_roundtrip.cpp DEPS VorluneJson)
