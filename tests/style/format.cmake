# Every C++ file of the tree is laid out as .clang-format says; a file that is not fails the test with the
# lines clang-format would change. Run `clang-format -i FILE` (or the command below) to mend it.
#   cmake -DSOURCE=DIR -DCLANG_FORMAT=PATH -P format.cmake
file(GLOB_RECURSE files RELATIVE ${SOURCE}
  ${SOURCE}/src/*.cpp ${SOURCE}/src/*.h ${SOURCE}/apps/*.cpp ${SOURCE}/apps/*.h ${SOURCE}/tests/*.cpp
  ${SOURCE}/tests/*.h ${SOURCE}/bench/*.cpp ${SOURCE}/bench/*.h ${SOURCE}/fuzz/*.cpp ${SOURCE}/fuzz/*.h
  ${SOURCE}/cmake/*.h)
list(LENGTH files count)
if(count EQUAL 0)
  message(FATAL_ERROR "format: no C++ files found under ${SOURCE}")
endif()
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${files}
  WORKING_DIRECTORY ${SOURCE} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  string(REGEX MATCHALL "[^\n]*error:[^\n]*" problems "${err}")
  list(LENGTH problems n)
  list(SUBLIST problems 0 40 shown)
  string(REPLACE ";" "\n" shown "${shown}")
  message(FATAL_ERROR "format: ${n} places differ from .clang-format:\n${shown}\n"
    "Mend them with: clang-format -i <file> (git ls-files '*.cpp' '*.h' | xargs clang-format -i)")
endif()
message(STATUS "format: ${count} files as .clang-format lays them out")
