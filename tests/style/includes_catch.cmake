# The include checker on a small tree that breaks each rule once: it must fail and name every break by the
# file and line of its include; the same tree without the breaks must pass.
#   cmake -DCHECK=torvane_include_check -DWORK=DIR -P includes_catch.cmake
file(REMOVE_RECURSE ${WORK})
function(put path text)
  file(WRITE ${WORK}/${path} "${text}")
endfunction()
put(src/platform/core/Object.h "#pragma once\n")
put(src/platform/audio/Mixer.h "#pragma once\n#include \"platform/core/Object.h\"\n")
put(src/platform/physics/detail/World.h "#pragma once\n#include <btBulletDynamicsCommon.h>\n")
put(src/platform/physics/Body.h "#pragma once\n#include \"platform/core/Object.h\"\n")
put(src/game/shared/Strings.h "#pragma once\n#include \"platform/core/Object.h\"\n")
put(src/game/combat/Fighter.h "#pragma once\n#include \"game/shared/Strings.h\"\n")
put(src/game/match/Hub.h "#pragma once\n#include \"game/combat/Fighter.h\"\n")
put(apps/sim/Sim.cpp "#include \"game/match/Hub.h\"\n#include <sqlite3.h>\n")
execute_process(COMMAND ${CHECK} ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "includes_catch: the clean tree failed:\n${out}")
endif()

# Each break, and the line the checker must print for it.
put(src/platform/audio/Mixer.h "#pragma once\n// the platform reaching up\n#include \"game/shared/Strings.h\"\n")
put(src/game/shared/Strings.h "#pragma once\n#include \"platform/core/Object.h\"\n#include \"game/match/Hub.h\"\n")
put(src/game/combat/Fighter.h
  "#pragma once\n#include \"game/shared/Strings.h\"\n#include <sqlite3.h>\n#include \"platform/physics/detail/World.h\"\n")
set(expected
  "src/platform/audio/Mixer.h:3: includes \"game/shared/Strings.h\": platform code includes game code"
  "src/game/combat/Fighter.h:3: includes \"sqlite3.h\": game code reaches SQLite (sqlite3.h)"
  "src/game/combat/Fighter.h:4: includes \"platform/physics/detail/World.h\": game code reaches Bullet (btBulletDynamicsCommon.h) through src/platform/physics/detail/World.h"
  "include cycle between folders: game/combat -> game/shared -> game/match -> game/combat\n"
  "  src/game/combat/Fighter.h:2: includes \"game/shared/Strings.h\" (game/combat -> game/shared)\n"
  "  src/game/match/Hub.h:2: includes \"game/combat/Fighter.h\" (game/match -> game/combat)\n"
  "  src/game/shared/Strings.h:3: includes \"game/match/Hub.h\" (game/shared -> game/match)\n"
  "3 include(s) up the layers, 1 cycle(s) between folders")
execute_process(COMMAND ${CHECK} ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "includes_catch: the broken tree gave exit code ${rc}, not 1:\n${out}")
endif()
foreach(line ${expected})
  string(FIND "${out}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "includes_catch: the checker did not say\n  ${line}\nIt said:\n${out}")
  endif()
endforeach()
message(STATUS "includes_catch: every break named")
