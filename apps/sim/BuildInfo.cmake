# Writes the build's commit into a source file at every build, touching the file only when the commit (or
# whether the tree has changes) moved, so that an unchanged build relinks nothing.
#   cmake -DSOURCE_DIR=... -DOUT=BuildInfo.cpp -P BuildInfo.cmake
set(commit "unknown")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" describe --always --abbrev=12 --dirty=-modified
                  OUTPUT_VARIABLE described OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE rc)
  if(rc EQUAL 0 AND described)
    set(commit "${described}")
  endif()
endif()
set(text "// Made by apps/sim/BuildInfo.cmake at build time.\nnamespace sim {\nconst char* BuildCommit() { return \"${commit}\"; }\n}  // namespace sim\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
