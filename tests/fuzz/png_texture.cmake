vorlune_fuzz(png_texture ${CMAKE_CURRENT_SOURCE_DIR}/png_texture.cpp DEPS Framework LABELS gl)
