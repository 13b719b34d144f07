# Runs at build time (cmake -P): PROGRAM --help through CONVERTER into OUTPUT, the manual
# page of NAME, and OUTPUT.gz for the package. Each appears whole or not at all.
execute_process(COMMAND ${PROGRAM} --help
                COMMAND ${CONVERTER} ${NAME} ${SOURCE}
                OUTPUT_FILE ${OUTPUT}.new
                RESULTS_VARIABLE results)
foreach(result IN LISTS results)
  if(NOT result EQUAL 0)
    file(REMOVE ${OUTPUT}.new)
    message(FATAL_ERROR "the manual page of ${NAME} could not be made (${results})")
  endif()
endforeach()
file(RENAME ${OUTPUT}.new ${OUTPUT})
set(INPUT ${OUTPUT})
include(${CMAKE_CURRENT_LIST_DIR}/Gzip.cmake)
