# torvane-author on a copy of the data asset: what it prints, what it writes, and how it refuses bad input.
#   cmake -DAUTHOR=torvane-author -DCONTENT=content -DWORK=dir -P author.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${CONTENT}/resources.json" DESTINATION "${WORK}")
set(asset "${WORK}/resources.json")
file(READ "${asset}" original)

function(run expectedCode)
  execute_process(COMMAND "${AUTHOR}" ${ARGN} --asset "${asset}" --save "${WORK}/save.db"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL expectedCode)
    message(FATAL_ERROR "torvane-author ${ARGN}: exit ${rc}, expected ${expectedCode}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

# Without --write the asset stays as it was, and the change is printed.
run(0 RCoins)
if(NOT out MATCHES "asset /coins: 0 -> 100")
  message(FATAL_ERROR "RCoins printed:\n${out}")
endif()
file(READ "${asset}" now)
if(NOT now STREQUAL original)
  message(FATAL_ERROR "the asset changed without --write")
endif()

# Store changes are printed key by key.
run(0 RWeapon)
if(NOT out MATCHES "store SelectedWeapon_Key: absent -> 0" OR NOT out MATCHES "store Weapon_3_UnlockType_Key: absent -> Level")
  message(FATAL_ERROR "RWeapon printed:\n${out}")
endif()

# With --write the asset is written back, and a second write of the same content is byte for byte the same.
run(0 T --item weapon 2 --reference "templates/characters/Skin_0.json#Hips/Spine" --write)
if(NOT out MATCHES "asset /weapons/2/position: \\[0.0,-0.02,0.0\\] -> \\[0.0,0.12,0.0\\]")
  message(FATAL_ERROR "T printed:\n${out}")
endif()
file(READ "${asset}" first)
run(0 RAgents --write)
file(READ "${asset}" second)
if(NOT first STREQUAL second)
  message(FATAL_ERROR "writing unchanged content changed the file")
endif()

# Bad input: a clear error, a non-zero exit, nothing written.
run(2 Nope)
if(NOT err MATCHES "unknown command 'Nope'")
  message(FATAL_ERROR "unknown command: ${err}")
endif()
run(2 SetUnlocked --item skin 9 --write)
if(NOT err MATCHES "--item skin 9 is outside the 6 skins")
  message(FATAL_ERROR "index outside the list: ${err}")
endif()
file(WRITE "${WORK}/broken.json" "{\"coins\": \"many\"}")
execute_process(COMMAND "${AUTHOR}" RCoins --asset "${WORK}/broken.json" --save "${WORK}/save.db" --write
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 3 OR NOT err MATCHES "broken.json: /coins: expected a whole number, found a string")
  message(FATAL_ERROR "broken asset: exit ${rc}: ${err}")
endif()
file(READ "${WORK}/broken.json" kept)
if(NOT kept STREQUAL "{\"coins\": \"many\"}")
  message(FATAL_ERROR "the broken asset was overwritten")
endif()
file(READ "${asset}" last)
if(NOT last STREQUAL second)
  message(FATAL_ERROR "a refused command wrote the asset")
endif()
