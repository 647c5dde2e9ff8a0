vorlune_fuzz(utf8 ${CMAKE_CURRENT_SOURCE_DIR}/utf8.cpp DEPS PlatformAPI)
