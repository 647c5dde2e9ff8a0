vorlune_fuzz(SpriteFontTable ${CMAKE_CURRENT_SOURCE_DIR}/SpriteFontTable.cpp DEPS Framework)
