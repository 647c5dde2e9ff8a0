vorlune_fuzz(platform_DataReader ${CMAKE_CURRENT_SOURCE_DIR}/platform_DataReader.cpp DEPS PlatformAPI)
