# A save holding a value outside its range (as a damaged or edited file may) still starts cleanly, plays a match,
# buys both upgrades, reloads and exits 0, with no error line. One case per line: KEY TYPE VALUE ("@" stands for
# the semicolon that CoinsReward_Key; ends in).
#   cmake -DSIM=torvane-sim -DWORK=dir -P stored_values.cmake
set(cases
  "SelectedLevel_Key int 8"           "SelectedLevel_Key int -1"
  "SelectedLevel_Key int 2147483647"  "SelectedLevel_Key int -2147483648"
  "SelectedWeapon_Key int 9"          "SelectedWeapon_Key int -2147483648"
  "SelectedSkin_Key int 3"            "SelectedSkin_Key int 2147483647"
  "LevelPhaseNo_Key int 12"           "LevelPhaseNo_Key int 999"
  "LevelPhaseNo_Key int 0"            "LevelPhaseNo_Key int -2147483648"
  "Coins_Key int 2147483647"          "Coins_Key int -2147483648"
  "CoinsReward_Key@ int 2147483647"   "CoinsReward_Key@ int -2147483648"
  "PlayerHealth_Key int 2147483647"   "PlayerHealth_Key int -2147483648"
  "PlayerPower_Key int 2147483647"    "PlayerPower_Key int -2147483648"
  "AgentHealth_Key int 2147483647"    "AgentHealth_Key int -2147483648"
  "AgentPower_Key int 2147483647"     "AgentPower_Key int -2147483648"
  "HealthPrice_Key int -2147483648"   "PowerPrice_Key int 2147483647"
  "Skin_1_UnlockType_Key UnlockType 7" "Weapon_2_UnlockType_Key UnlockType -2147483648"
  "Skin_0_UnlockLevel_Key int 2147483647")
set(failures "")
set(index 0)
foreach(case IN LISTS cases)
  math(EXPR index "${index} + 1")
  string(REPLACE "@" ";" case "${case}")
  set(dir "${WORK}/${index}")
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}")
  file(WRITE "${dir}/script.txt" "save ${case}\nrestart\nstate\nui StartGame\nbot basic 90\nstate\n"
                                 "ui UpgradeHealth\nui UprgradePower\nui LoadLevel Match\nframes 3\nstate\n")
  execute_process(COMMAND "${SIM}" --save "${dir}/save.db" --script "${dir}/script.txt"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  string(REGEX MATCHALL "\nstate level=" states "\n${out}")
  list(LENGTH states stateCount)
  if(NOT rc EQUAL 0 OR NOT err STREQUAL "" OR out MATCHES "(^|\n)error: " OR NOT stateCount EQUAL 3)
    string(REGEX MATCHALL "(^|\n)error: [^\n]*" errors "${out}")
    string(APPEND failures "\n${case}: exit ${rc}, ${stateCount} state lines ${err}${errors}")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "stored values that broke the run:${failures}")
endif()
