# cmake -DPROGRAM=<test program> [-DARGS=<arguments>] -DMARK=<file> -P RunTestProgram.cmake
#
# Runs one GoogleTest program for ctest. The framework makes the MARK file when its run begins
# and removes it when the run is over; a process that ends part way (a case whose code ends the
# whole process, with whatever exit code) leaves it behind, and the test fails here in place of
# passing on an exit code of 0 with the later cases never run.
file(REMOVE "${MARK}")
set(ENV{TEST_PREMATURE_EXIT_FILE} "${MARK}")
execute_process(COMMAND "${PROGRAM}" ${ARGS} RESULT_VARIABLE result)
if(EXISTS "${MARK}")
  file(REMOVE "${MARK}")
  message(FATAL_ERROR "${PROGRAM} ended before its run was over (exit: ${result}): "
                      "the cases after the last one begun did not run")
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed (exit: ${result})")
endif()
