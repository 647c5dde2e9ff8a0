vorlune_fuzz(effect_source ${CMAKE_CURRENT_SOURCE_DIR}/effect_source.cpp DEPS Framework)
