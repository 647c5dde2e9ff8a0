vorlune_fuzz(audio_manifest ${CMAKE_CURRENT_SOURCE_DIR}/audio_manifest.cpp DEPS Audio)
