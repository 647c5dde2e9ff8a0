# The leak checker's settings for every test. Mesa's GL driver is loaded with dlopen, and
# the leak checker's walk over such libraries' dynamic thread-local blocks can read a garbage
# range and crash at exit, depending only on memory layout; tracking __tls_get_addr is off so
# that never happens (our own code keeps no heap pointers only in thread-local storage).
set(VORLUNE_LSAN_OPTIONS "suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:intercept_tls_get_addr=0")

# vorlune_library(NAME DIR [EXCLUDE regex] DEPS ...)
# A static library made of every .cpp under DIR (new files are picked up at the next build).
function(vorlune_library name dir)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${dir})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE vorlune_options)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${dir})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# vorlune_test(NAME DIR DEPS ... [LABELS ...])
# One GoogleTest executable from DIR/*.cpp, and, when DIR/gl exists, a second one from
# DIR/gl/*.cpp labelled "gl" (needs an OpenGL context from SDL's offscreen driver).
function(vorlune_test name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  file(GLOB gl_sources CONFIGURE_DEPENDS ${dir}/gl/*.cpp)
  if(sources)
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} vorlune_testing vorlune_options)
    gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} DISCOVERY_TIMEOUT 60)
    vorlune_test_properties(${name} "${ARG_LABELS}")
  endif()
  if(gl_sources)
    add_executable(${name}GL ${gl_sources})
    target_link_libraries(${name}GL PRIVATE ${ARG_DEPS} vorlune_testing vorlune_options)
    gtest_discover_tests(${name}GL WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} DISCOVERY_TIMEOUT 60
      DISCOVERY_MODE PRE_TEST)
    vorlune_test_properties(${name}GL "gl;${ARG_LABELS}")
  endif()
endfunction()

# Environment and labels of every discovered test of a target. Handed to
# gtest_discover_tests as PROPERTIES, a list-valued ENVIRONMENT is split into separate
# arguments on the way (only the first variable survives and the labels are lost), so they
# are set by a ctest include file that runs after the discovered tests are known.
function(vorlune_test_properties target labels)
  set(env "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;VORLUNE_SOURCE_DIR=${PROJECT_SOURCE_DIR};LSAN_OPTIONS=${VORLUNE_LSAN_OPTIONS}")
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_properties.cmake)
  file(WRITE ${file} "if(${target}_TESTS)\n  set_tests_properties(\${${target}_TESTS} PROPERTIES\n    ENVIRONMENT [==[${env}]==]\n    LABELS [==[${labels}]==])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# Adds the label "slow" to the named tests of a target (on top of its own labels), so a
# quick run can leave them out with -LE slow. Runs after vorlune_test_properties.
function(vorlune_slow_tests target labels)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_slow.cmake)
  file(WRITE ${file} "foreach(t IN ITEMS ${ARGN})\n  list(FIND ${target}_TESTS \${t} i)\n  if(i GREATER -1)\n    set_tests_properties(\${t} PROPERTIES LABELS [==[${labels};slow]==])\n  endif()\nendforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# vorlune_fuzz(NAME SOURCE DEPS ... [LABELS ...])
# A libFuzzer target. In ordinary builds the same entry point is linked with a driver that
# feeds it every file of tests/fuzz/corpus/NAME, and that run is a ctest labelled "fuzz" and
# LABELS (give "gl" when the target needs an OpenGL context from SDL's offscreen driver).
function(vorlune_fuzz name source)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS" ${ARGN})
  set(corpus ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name})
  if(VORLUNE_FUZZ)
    add_executable(fuzz_${name} ${source})
    # The libraries are already instrumented (cmake/Options.cmake); this adds libFuzzer's main.
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${name} PRIVATE ${ARG_DEPS})
  else()
    add_executable(fuzzseed_${name} ${source} ${PROJECT_SOURCE_DIR}/tests/fuzz/SeedDriver.cpp)
    target_link_libraries(fuzzseed_${name} PRIVATE ${ARG_DEPS} vorlune_options)
    add_test(NAME fuzzseed.${name} COMMAND fuzzseed_${name} ${corpus})
    set(labels fuzz ${ARG_LABELS})
    set_tests_properties(fuzzseed.${name} PROPERTIES LABELS "${labels}"
      ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;VORLUNE_SOURCE_DIR=${PROJECT_SOURCE_DIR};LSAN_OPTIONS=${VORLUNE_LSAN_OPTIONS}")
  endif()
endfunction()
