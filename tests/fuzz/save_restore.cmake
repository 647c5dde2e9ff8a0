vorlune_fuzz(save_restore ${CMAKE_CURRENT_SOURCE_DIR}/save_restore.cpp DEPS VorluneGame)
