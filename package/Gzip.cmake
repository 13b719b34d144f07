# Runs at build time (cmake -P): INPUT compressed as Debian wants it (gzip -9n: no name,
# no time stamp) into INPUT.gz, which appears whole or not at all.
execute_process(COMMAND gzip -9nc ${INPUT} OUTPUT_FILE ${INPUT}.gz.new RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${INPUT}.gz.new)
  message(FATAL_ERROR "gzip could not compress ${INPUT} (${result})")
endif()
file(RENAME ${INPUT}.gz.new ${INPUT}.gz)
