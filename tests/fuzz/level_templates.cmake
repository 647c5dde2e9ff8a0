vorlune_fuzz(level_templates ${CMAKE_CURRENT_SOURCE_DIR}/level_templates.cpp DEPS VorluneGame)
