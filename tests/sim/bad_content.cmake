# A content file with a bad value stops the program before any save is touched, with exit 3 and a message that
# names the file and the JSON path (or the line, for a number too large to parse). One case per entry:
# FILE|JSON PATH|RAW VALUE|what the message must match.
#   cmake -DSIM=torvane-sim -DCONTENT=content -DWORK=dir -P bad_content.cmake
set(cases
  "resources.json|/coins|1e400|the asset 'resources.json': line [0-9]+: "
  "resources.json|/upgradableData/health_Player|-1e400|the asset 'resources.json': line [0-9]+: "
  "resources.json|/coins|4294967296|resources.json: /coins: the number 4294967296 does not fit"
  "resources.json|/upgrader/coinsIncrementLose|18446744073709551615|resources.json: /upgrader/coinsIncrementLose: "
  "resources.json|/skins/0/sex|4294967296|resources.json: /skins/0/sex: "
  "resources.json|/weapons/0/position/0|1e308|resources.json: /weapons/0/position/0: [^\n]*too large for a float"
  "resources.json|/levels/0/agentsIndexRange/1|4294967296|resources.json: /levels/0/agentsIndexRange/1: "
  "resources.json|/levels/2/agentsIndexRange|[1, 9]|resources.json: /levels/2/agentsIndexRange: "
  "resources.json|/levels/0/weaponIndexRange|[3, 1]|resources.json: /levels/0/weaponIndexRange: "
  "resources.json|/selectedLevel|8|resources.json: /selectedLevel: "
  "resources.json|/selectedSkin|3|resources.json: /selectedSkin: [^\n]*not claimed"
  "resources.json|/levels/0/phaseNo|12|resources.json: /levels/0/phaseNo: "
  "sprites/sprites.json|/sprites/ui_button_alt|-1|sprites/sprites.json: /sprites/ui_button_alt: "
  "build.json|/scenes/1|\"\"|build.json: /scenes/1: "
  "build.json|/scenes/1|\"scenes/Mtch.json\"|build.json: /scenes/1: [^\n]*scenes/Mtch.json"
  "build.json|/scenes|[\"scenes/Startup.json\"]|scenes/Startup.json: /objects/1/components/0/fields/scene: [^\n]*build.json"
  "scenes/Match.json|/name|\"\"|build.json: /scenes/1: [^\n]*scenes/Match.json"
  "scenes/Startup.json|/objects/1/components/0/fields/scene|1e400|scenes/Startup.json: /: line [0-9]+: not valid JSON"
  "scenes/Startup.json|/objects/1/components/0/fields/scene|0|scenes/Startup.json: /: the LoadScene on 'Bootstrap' loads build index 0 \\(scenes/Startup.json, this scene itself\\)"
  "templates/weapons/Weapon_0.json|/object/children|[{\"template\": \"templates/weapons/Weapon_0.json\"}]|templates/weapons/Weapon_0.json: /object/children/0/template: the template 'templates/weapons/Weapon_0.json' places itself")
set(failures "")
set(index 0)
file(WRITE "${WORK}/script.txt" "state\n")
foreach(case IN LISTS cases)
  math(EXPR index "${index} + 1")
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 1 path)
  list(GET fields 2 value)
  list(GET fields 3 expected)
  set(dir "${WORK}/${index}")
  file(REMOVE_RECURSE "${dir}")
  file(COPY "${CONTENT}/" DESTINATION "${dir}/content")
  # The bad value goes in as raw text: a marker is set at the path, then replaced.
  file(READ "${dir}/content/${file}" text)
  string(SUBSTRING "${path}" 1 -1 members)
  string(REPLACE "/" ";" members "${members}")
  string(JSON text SET "${text}" ${members} "\"@@BAD@@\"")
  string(REPLACE "\"@@BAD@@\"" "${value}" text "${text}")
  file(WRITE "${dir}/content/${file}" "${text}")
  execute_process(COMMAND "${SIM}" --content "${dir}/content" --save "${dir}/save.db" --script "${WORK}/script.txt"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 3 OR NOT err MATCHES "^torvane-sim: content error: " OR NOT err MATCHES "${expected}" OR
     EXISTS "${dir}/save.db")
    string(APPEND failures "\n${file} ${path} = ${value}: exit ${rc}: ${err}")
  endif()
endforeach()
# Files that are no regular file are refused at once, by name, and so is a content folder that is not there.
foreach(case "fifo|scenes/Startup.json|scenes/Startup.json: /: it is a FIFO, not a regular file"
             "zero|templates/weapons/Weapon_1.json|Weapon_1.json'?: [^\n]*it is a character device, not a regular file"
             "none|-|the content folder '[^']*/none/content' does not exist")
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 file)
  list(GET fields 2 expected)
  set(dir "${WORK}/${name}")
  file(REMOVE_RECURSE "${dir}")
  if(NOT file STREQUAL "-")
    file(COPY "${CONTENT}/" DESTINATION "${dir}/content")
    file(REMOVE "${dir}/content/${file}")
    if(name STREQUAL "fifo")
      execute_process(COMMAND mkfifo "${dir}/content/${file}")
    else()
      file(CREATE_LINK /dev/zero "${dir}/content/${file}" SYMBOLIC)
    endif()
  endif()
  execute_process(COMMAND "${SIM}" --content "${dir}/content" --save "${dir}/save.db" --script "${WORK}/script.txt"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
  if(NOT rc EQUAL 3 OR NOT err MATCHES "^torvane-sim: content error: " OR NOT err MATCHES "${expected}" OR
     EXISTS "${dir}/save.db")
    string(APPEND failures "\n${name}: exit ${rc}: ${err}")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "bad content that was not refused as it should be:${failures}")
endif()
