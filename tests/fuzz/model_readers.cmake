vorlune_fuzz(model_readers ${CMAKE_CURRENT_SOURCE_DIR}/model_readers.cpp DEPS VorluneGame)
