# The program links no library that only the mail import needs: GMime and what it pulls in are
# in the mail reader module, loaded when the first message is read, not at every start.
# cmake -DPROGRAM=<path of morvane> -P program-libraries.cmake
execute_process(COMMAND readelf -d ${PROGRAM} OUTPUT_VARIABLE _dyn RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "readelf could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" _needed "${_dyn}")
if(NOT _needed)
  message(FATAL_ERROR "readelf listed no library of ${PROGRAM}")
endif()
foreach(_lib IN ITEMS gmime gio-2.0 gpgme)
  if(_needed MATCHES "${_lib}")
    message(FATAL_ERROR "${PROGRAM} links ${_lib} at start: ${_needed}")
  endif()
endforeach()
