# Runs one scenario headless with a throw-away store and checks the exit code.
execute_process(COMMAND ${BIN} --headless --script ${SCRIPT} --prefs :memory:
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
if(NOT rc STREQUAL "${EXPECTED}")
  message("${err}")
  message(FATAL_ERROR "exit code ${rc}, expected ${EXPECTED}")
endif()
