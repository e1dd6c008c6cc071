# Builds the libFuzzer targets with Debian's clang in a sub-build (build/<preset>/fuzz) of this same source tree,
# and runs each for a bounded time as a test (fuzz.content, fuzz.script, fuzz.replay, fuzz.glb, fuzz.wav,
# fuzz.ogg, fuzz.png, fuzz.ttf) that fails on a crash.
find_program(TORVANE_CLANG clang)
find_program(TORVANE_CLANGXX clang++)
if(NOT TORVANE_CLANG OR NOT TORVANE_CLANGXX)
  message(STATUS "fuzz: clang is missing (tools/install-deps.sh installs it); the fuzz targets are not built")
  return()
endif()

set(TORVANE_FUZZ_BINARY_DIR ${CMAKE_BINARY_DIR}/fuzz)
set(TORVANE_FUZZ_SECONDS 30 CACHE STRING "How long the content and script fuzz tests run, in seconds")
set(TORVANE_MEDIA_FUZZ_SECONDS 10 CACHE STRING "How long each media decoder's fuzz test runs, in seconds")
set(fuzz_media glb wav ogg png ttf)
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
                   ${TORVANE_FUZZ_BINARY_DIR}/fuzz/torvane_fuzz_glb ${TORVANE_FUZZ_BINARY_DIR}/fuzz/torvane_fuzz_wav
                   ${TORVANE_FUZZ_BINARY_DIR}/fuzz/torvane_fuzz_ogg ${TORVANE_FUZZ_BINARY_DIR}/fuzz/torvane_fuzz_png
                   ${TORVANE_FUZZ_BINARY_DIR}/fuzz/torvane_fuzz_ttf
  INSTALL_COMMAND "")

foreach(kind content script replay ${fuzz_media})
  if(kind IN_LIST fuzz_media)
    set(seconds ${TORVANE_MEDIA_FUZZ_SECONDS})
  else()
    set(seconds ${TORVANE_FUZZ_SECONDS})
  endif()
  add_test(NAME fuzz.${kind}
    COMMAND ${CMAKE_COMMAND} -DFUZZER=${TORVANE_FUZZ_BINARY_DIR}/fuzz/torvane_fuzz_${kind} -DKIND=${kind}
            -DSOURCE=${CMAKE_SOURCE_DIR} -DWORK=${CMAKE_BINARY_DIR}/fuzz-work/${kind} -DSECONDS=${seconds}
            -P ${CMAKE_SOURCE_DIR}/fuzz/run_fuzzer.cmake)
  set_tests_properties(fuzz.${kind} PROPERTIES TIMEOUT 300 LABELS fuzz)
endforeach()
