vorlune_fuzz(audio_wav ${CMAKE_CURRENT_SOURCE_DIR}/audio_wav.cpp DEPS Audio)
