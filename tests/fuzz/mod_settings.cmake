vorlune_fuzz(mod_settings ${CMAKE_CURRENT_SOURCE_DIR}/mod_settings.cpp DEPS VorluneGame)
