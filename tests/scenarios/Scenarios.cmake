# Scenario scripts: each tests/scenarios/NAME.txt runs through a simulator and its output is compared with
# NAME.expected. Both builds add them: the native simulator, and the web build's simulator on node, which
# must print the same bytes.
function(torvane_add_scenarios prefix sim)
  file(GLOB scripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/scenarios/*.txt)
  foreach(script ${scripts})
    get_filename_component(name ${script} NAME_WE)
    add_test(NAME ${prefix}scenario.${name}
      COMMAND ${CMAKE_COMMAND} -DSIM=${sim} -DSCRIPT=${script}
              -DEXPECTED=${CMAKE_SOURCE_DIR}/tests/scenarios/${name}.expected
              -P ${CMAKE_SOURCE_DIR}/tests/scenarios/run_scenario.cmake)
  endforeach()
endfunction()

# The runner's update mode, which must not accept an output whose claims fail.
function(torvane_add_scenario_update_test prefix sim)
  add_test(NAME ${prefix}scenario-runner.update_mode
    COMMAND ${CMAKE_COMMAND} -DSIM=${sim} -DRUNNER=${CMAKE_SOURCE_DIR}/tests/scenarios/run_scenario.cmake
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/scenario-runner-work -P ${CMAKE_SOURCE_DIR}/tests/scenarios/update_mode.cmake)
endfunction()
