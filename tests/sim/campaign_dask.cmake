# The Dask runner on a local cluster of two worker processes: the campaign as shards, each played by the native
# simulator on a worker and merged here, gives the CSV files of a single run.
#   cmake -DSIM=torvane-sim -DRUNNER=tools/lab_dask.py -DWORK=dir -P campaign_dask.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(campaign --campaign 4 --players 3 --profile "novice,expert:answer=0.9" --seed 9)
execute_process(COMMAND "${RUNNER}" --local-workers 2 --shards 4 --sim "${SIM}" --report "${WORK}/dask" ${campaign}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT err MATCHES "4 shards of 6 players on 2 workers" OR NOT err MATCHES "report in ")
  message(FATAL_ERROR "lab_dask.py: exit ${rc}\n${out}${err}")
endif()
execute_process(COMMAND "${SIM}" ${campaign} --workers 2 --report "${WORK}/single" RESULT_VARIABLE rc
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the single run: exit ${rc}\n${err}")
endif()
foreach(file matches.csv levels.csv phases.csv clear_curve.csv economy.csv)
  file(READ "${WORK}/single/${file}" single)
  file(READ "${WORK}/dask/${file}" dask)
  if(NOT single STREQUAL dask)
    message(FATAL_ERROR "${file} differs between the Dask run and a single one")
  endif()
endforeach()
file(GLOB leftovers "${WORK}/.dask.shards-*")
if(leftovers)
  message(FATAL_ERROR "the runner left its shard folders: ${leftovers}")
endif()
