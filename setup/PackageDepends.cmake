# Run by cpack: the package's dependencies are the shared libraries of both
# programs and of belvora's FFmpeg plugin (they travel inside belsetup, so a
# look at belsetup alone would miss them) and the Qt plugins they load by name.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(_work ${CPACK_PACKAGE_DIRECTORY}/_shlibdeps)
  file(MAKE_DIRECTORY ${_work}/debian)
  file(TOUCH ${_work}/debian/control)
  execute_process(COMMAND dpkg-shlibdeps -O ${CPACK_BELVORA_PROGRAMS}
                  WORKING_DIRECTORY ${_work}
                  OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT _rc EQUAL 0 OR NOT _out MATCHES "^shlibs:Depends=")
    message(FATAL_ERROR "dpkg-shlibdeps failed: ${_err}")
  endif()
  string(REGEX REPLACE "^shlibs:Depends=" "" _libs "${_out}")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${_libs}, ${CPACK_BELVORA_PLUGINS}")
endif()
