# Fails unless the shared library LIB is marked NODELETE (linked with
# -z nodelete), so that the dynamic loader never unmaps it.
find_program(READELF NAMES readelf REQUIRED)
execute_process(COMMAND ${READELF} -d ${LIB} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf -d failed on ${LIB}")
endif()
if(NOT out MATCHES "\\(FLAGS_1\\)[^\n]*NODELETE")
  message(FATAL_ERROR "${LIB} is not marked NODELETE: link it with -z nodelete")
endif()
