vorlune_fuzz(animation_suite ${CMAKE_CURRENT_SOURCE_DIR}/animation_suite.cpp DEPS VorluneGame)
