# The browser build (emscripten): the libraries the native build finds on the system are made here instead.
# Bullet and SQLite are compiled from Debian's source packages of the same versions, which
# tools/install-deps.sh web unpacks under build/web-sources; OpenAL, GLFW and WebGL2 are emscripten's own;
# the header-only libraries come from the system's include folder through a folder of links (the whole of
# /usr/include would put the host's C library in front of emscripten's).

set(TORVANE_WEB_SOURCES "${CMAKE_SOURCE_DIR}/build/web-sources" CACHE PATH "Unpacked source packages of bullet and sqlite3")
file(GLOB TORVANE_BULLET_DIR LIST_DIRECTORIES true "${TORVANE_WEB_SOURCES}/bullet-*")
file(GLOB TORVANE_SQLITE_DIR LIST_DIRECTORIES true "${TORVANE_WEB_SOURCES}/sqlite3-*")
if(NOT TORVANE_BULLET_DIR OR NOT EXISTS "${TORVANE_SQLITE_DIR}/sqlite3.c")
  message(FATAL_ERROR "The web build needs the bullet and sqlite3 sources in ${TORVANE_WEB_SOURCES}: "
                      "run tools/install-deps.sh web")
endif()

# Every translation unit: C++ exceptions as WebAssembly exceptions (smaller and faster than emscripten's
# JavaScript ones), and the coroutine header that libc++ 14 lacks.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
include_directories(SYSTEM "${CMAKE_SOURCE_DIR}/cmake/web-include")
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)

# Header-only libraries from the host, each linked in on its own.
set(TORVANE_WEB_HEADERS "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${TORVANE_WEB_HEADERS}")
foreach(header nlohmann stb CLI tiny_gltf.h)
  if(EXISTS "/usr/include/${header}" AND NOT EXISTS "${TORVANE_WEB_HEADERS}/${header}")
    file(CREATE_LINK "/usr/include/${header}" "${TORVANE_WEB_HEADERS}/${header}" SYMBOLIC)
  endif()
endforeach()
if(NOT EXISTS "${TORVANE_WEB_HEADERS}/nlohmann/json.hpp")
  message(FATAL_ERROR "nlohmann/json.hpp is missing from /usr/include: install nlohmann-json3-dev")
endif()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${TORVANE_WEB_HEADERS}")
if(EXISTS "${TORVANE_WEB_HEADERS}/CLI/CLI.hpp")  # CLI11, the programs' command lines
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  target_include_directories(CLI11::CLI11 SYSTEM INTERFACE "${TORVANE_WEB_HEADERS}")
endif()
# The folders the native build finds with find_path, which would look only inside emscripten's sysroot here.
set(TORVANE_STB_INCLUDE_DIR "${TORVANE_WEB_HEADERS}")
set(TORVANE_STB_VORBIS_INCLUDE_DIR "${TORVANE_WEB_HEADERS}")
if(EXISTS "${TORVANE_WEB_HEADERS}/tiny_gltf.h")
  set(TORVANE_TINYGLTF_INCLUDE_DIR "${TORVANE_WEB_HEADERS}")
endif()

# Bullet from its three unity files, always optimised: a debug build of the game still wants a fast physics step.
add_library(torvane_web_bullet STATIC
  "${TORVANE_BULLET_DIR}/src/btLinearMathAll.cpp"
  "${TORVANE_BULLET_DIR}/src/btBulletCollisionAll.cpp"
  "${TORVANE_BULLET_DIR}/src/btBulletDynamicsAll.cpp")
target_include_directories(torvane_web_bullet SYSTEM PUBLIC "${TORVANE_BULLET_DIR}/src")
target_compile_options(torvane_web_bullet PRIVATE -O2 -w)
add_library(PkgConfig::BULLET ALIAS torvane_web_bullet)

# SQLite's amalgamation, single-threaded (the game has one thread) and without loadable extensions.
add_library(torvane_web_sqlite STATIC "${TORVANE_SQLITE_DIR}/sqlite3.c")
target_include_directories(torvane_web_sqlite SYSTEM PUBLIC "${TORVANE_SQLITE_DIR}")
target_compile_definitions(torvane_web_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION)
target_compile_options(torvane_web_sqlite PRIVATE -O2 -w)
add_library(SQLite::SQLite3 ALIAS torvane_web_sqlite)

# Emscripten's own OpenAL (on the page's Web Audio), GLFW (3.2 API) and WebGL2 as OpenGL ES 3.0.
add_library(PkgConfig::OPENAL INTERFACE IMPORTED)
target_link_options(PkgConfig::OPENAL INTERFACE -lopenal)
add_library(PkgConfig::GLFW3 INTERFACE IMPORTED)
target_link_options(PkgConfig::GLFW3 INTERFACE -sUSE_GLFW=3)
add_library(PkgConfig::GLES INTERFACE IMPORTED)
target_link_options(PkgConfig::GLES INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
set(GLFW3_FOUND TRUE)
set(GLES_FOUND TRUE)
add_library(Threads::Threads INTERFACE IMPORTED)

# Node runs the simulator, the unit tests and the browser tests. Node 20's global fetch makes emscripten's
# loader fetch the .wasm as a URL, which fails; without it the loader reads the file.
find_program(TORVANE_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${TORVANE_NODE};--no-experimental-fetch")
# emcc's link step runs node scripts that need acorn, which Debian keeps outside node's own search path.
set(CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")
set(CMAKE_C_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")

# GoogleTest for the unit tests on node, from the sources Debian's libgtest-dev ships.
function(torvane_web_googletest)
  if(NOT EXISTS /usr/src/googletest/CMakeLists.txt)
    message(FATAL_ERROR "The web build's unit tests need /usr/src/googletest: install libgtest-dev")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)  # GTest::gtest, ...
endfunction()
