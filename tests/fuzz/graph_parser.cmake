vorlune_fuzz(graph_parser ${CMAKE_CURRENT_SOURCE_DIR}/graph_parser.cpp DEPS VorluneGame)
