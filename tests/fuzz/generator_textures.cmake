vorlune_fuzz(generator_textures ${CMAKE_CURRENT_SOURCE_DIR}/generator_textures.cpp DEPS VorluneGame)
