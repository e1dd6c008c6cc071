# Builds the libFuzzer targets with Debian's clang in a sub-build (build/<preset>/fuzz) of this same source tree,
# and runs each for a bounded time as a test (fuzz.content, fuzz.script, fuzz.replay) that fails on a crash.
find_program(TORVANE_CLANG clang)
find_program(TORVANE_CLANGXX clang++)
if(NOT TORVANE_CLANG OR NOT TORVANE_CLANGXX)
  message(STATUS "fuzz: clang is missing (tools/install-deps.sh installs it); the fuzz targets are not built")
  return()
endif()

set(TORVANE_FUZZ_BINARY_DIR ${CMAKE_BINARY_DIR}/fuzz)
set(TORVANE_FUZZ_SECONDS 30 CACHE STRING "How long each fuzz test runs, in seconds")
set(sanitizers "-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer")

include(ExternalProject)
ExternalProject_Add(torvane_fuzz
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${TORVANE_FUZZ_BINARY_DIR}
  CMAKE_ARGS -DCMAKE_C_COMPILER=${TORVANE_CLANG} -DCMAKE_CXX_COMPILER=${TORVANE_CLANGXX}
             -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVANE_FUZZ_ONLY=ON
             -DTORVANE_WARNINGS_AS_ERRORS=${TORVANE_WARNINGS_AS_ERRORS}
             "-DCMAKE_C_FLAGS=${sanitizers}" "-DCMAKE_CXX_FLAGS=${sanitizers}"
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${TORVANE_FUZZ_BINARY_DIR}/fuzz/torvane_fuzz_content ${TORVANE_FUZZ_BINARY_DIR}/fuzz/torvane_fuzz_script
                   ${TORVANE_FUZZ_BINARY_DIR}/fuzz/torvane_fuzz_replay
  INSTALL_COMMAND "")

foreach(kind content script replay)
  add_test(NAME fuzz.${kind}
    COMMAND ${CMAKE_COMMAND} -DFUZZER=${TORVANE_FUZZ_BINARY_DIR}/fuzz/torvane_fuzz_${kind} -DKIND=${kind}
            -DSOURCE=${CMAKE_SOURCE_DIR} -DWORK=${CMAKE_BINARY_DIR}/fuzz-work/${kind} -DSECONDS=${TORVANE_FUZZ_SECONDS}
            -P ${CMAKE_SOURCE_DIR}/fuzz/run_fuzzer.cmake)
  set_tests_properties(fuzz.${kind} PROPERTIES TIMEOUT 300 LABELS fuzz)
endforeach()
