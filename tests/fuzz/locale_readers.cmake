vorlune_fuzz(locale_readers ${CMAKE_CURRENT_SOURCE_DIR}/locale_readers.cpp DEPS VorluneGame)
