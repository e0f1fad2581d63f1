# cmake -DTEMPLATE=lumivexor.1.in -DUSAGE=usage.txt -DVERSION=x.y.z
#       -DDATA_DIR=/usr/share/lumivexor -DOUT=lumivexor.1.gz -P manpage.cmake
# Writes the manual page: the template with the usage text as its synopsis
# (no-fill, escaped for roff), gzip-compressed with no time stamp.
cmake_minimum_required(VERSION 3.25)
file(READ "${USAGE}" usage)
string(REPLACE "\\" "\\e" usage "${usage}")
string(REPLACE "-" "\\-" usage "${usage}")
string(REGEX REPLACE "\n+$" "" usage "${usage}")
# A line starting with a dot or an apostrophe would be a request.
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" usage "${usage}")
file(READ "${TEMPLATE}" page)
string(REPLACE "@USAGE@" "${usage}" page "${page}")
string(REPLACE "@PROJECT_VERSION@" "${VERSION}" page "${page}")
string(REPLACE "@DATA_DIR@" "${DATA_DIR}" page "${page}")
get_filename_component(dir "${OUT}" DIRECTORY)
get_filename_component(name "${OUT}" NAME_WLE)
file(WRITE "${dir}/${name}" "${page}")
# gzip -n: no name and no time stamp in the header (CMake's own gzip writes
# the time of the build there), so the same page gives the same bytes.
execute_process(COMMAND gzip -9 -n -c "${dir}/${name}" OUTPUT_FILE "${OUT}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip failed on ${dir}/${name}")
endif()
