# A sanitized test binary takes about 2 GiB to link; sixteen at once outgrow a 24 GiB machine
# without swap and the linker is killed. Links get one slot per 4 GiB, compiles keep every core.
cmake_host_system_information(RESULT vorlune_memory_mib QUERY TOTAL_PHYSICAL_MEMORY)
math(EXPR vorlune_link_jobs "${vorlune_memory_mib} / 4096")
if(vorlune_link_jobs LESS 1)
  set(vorlune_link_jobs 1)
endif()
# Builds that share the machine set fewer.
set(VORLUNE_LINK_JOBS "${vorlune_link_jobs}" CACHE STRING "Links run at once")
set(vorlune_link_jobs "${VORLUNE_LINK_JOBS}")
set_property(GLOBAL APPEND PROPERTY JOB_POOLS vorlune_link=${vorlune_link_jobs})
set(CMAKE_JOB_POOL_LINK vorlune_link)

# Flags shared by every target of the project (not by third-party code).
add_library(vorlune_options INTERFACE)
# Fixed-step determinism: no contraction of a*b+c into fused multiply-adds, never fast-math.
target_compile_options(vorlune_options INTERFACE -Wall -Wextra -ffp-contract=off)
if(VORLUNE_WERROR)
  target_compile_options(vorlune_options INTERFACE -Werror)
endif()
if(VORLUNE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
if(VORLUNE_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(VORLUNE_FUZZ)
  # Every library of a fuzz build carries the coverage counters and the sanitizers, so the
  # fuzzer steers by the code under test, not only by its harness, and a fault there stops
  # the run. libFuzzer's own main is linked into the harnesses alone (vorlune_fuzz).
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
# Executables export their symbols, so the crash log's stack names the game's own functions.
set(CMAKE_ENABLE_EXPORTS ON)
