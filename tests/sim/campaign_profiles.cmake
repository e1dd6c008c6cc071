# The skill profiles mean what they say: over enough level-1 matches to tell them apart, the expert wins far
# more often than the novice.
#   cmake -DSIM=torvane-sim -DWORK=dir -P campaign_profiles.cmake
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${SIM}" --campaign 12 --players 4 --profile novice,expert --workers 4 --seed 2
                        --report "${WORK}/report"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the campaign exited with ${rc}:\n${err}")
endif()
file(STRINGS "${WORK}/report/levels.csv" lines)
foreach(line ${lines})
  if(line MATCHES "^(novice|expert),1,1,[0-9]+,([0-9]+),([0-9]+),([0-9.]+),")
    set(${CMAKE_MATCH_1}_matches ${CMAKE_MATCH_2})
    set(${CMAKE_MATCH_1}_rate ${CMAKE_MATCH_4})
  endif()
endforeach()
if(NOT DEFINED novice_rate OR NOT DEFINED expert_rate)
  message(FATAL_ERROR "levels.csv has no level-1 line for both profiles:\n${lines}")
endif()
if(novice_matches LESS 30 OR expert_matches LESS 20)
  message(FATAL_ERROR "too few level-1 matches to compare: novice ${novice_matches}, expert ${expert_matches}")
endif()
# Some 40 matches each: a gap of 0.3 is several standard errors wide. The rates have four decimals.
foreach(who novice expert)
  string(REPLACE "." "" digits "${${who}_rate}")
  string(REGEX MATCH "[1-9][0-9]*$" ${who}_digits "${digits}")  # without leading zeros
  if(NOT ${who}_digits)
    set(${who}_digits 0)
  endif()
endforeach()
math(EXPR gap "${expert_digits} - ${novice_digits}")
if(gap LESS 3000)
  message(FATAL_ERROR "the expert won ${expert_rate} of its level-1 matches and the novice ${novice_rate}: too close")
endif()
message(STATUS "level 1: expert ${expert_rate} of ${expert_matches}, novice ${novice_rate} of ${novice_matches}")
