# Configures and builds the dos preset with the host build's launch token,
# for the DOSBox runs.  Run with -P from the source folder; TOKEN is given
# with -D.
execute_process(COMMAND ${CMAKE_COMMAND} --preset dos -DRF_LAUNCH_TOKEN=${TOKEN} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring the dos preset failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build --preset dos RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the dos preset failed")
endif()
