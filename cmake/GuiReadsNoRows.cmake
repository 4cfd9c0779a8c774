# Fails when a window's source names what only the core may handle: raw rows
# of the library (RecordSet, DatabaseRecord) or the connection of the library
# shown (tvDatabase::db). Windows read Cache and Log values and the list's rows
# by column id (core/database/Columns.h), and ask their workspace for the library.
#   cmake -DFOLDER=<src/gui> -P GuiReadsNoRows.cmake
# A name joins the list below to be kept out of the windows as well.
set(FORBIDDEN RecordSet DatabaseRecord tvDatabase::db)

if(NOT FOLDER OR NOT IS_DIRECTORY "${FOLDER}")
  message(FATAL_ERROR "no folder to check: '${FOLDER}'")
endif()
get_filename_component(FOLDER "${FOLDER}" ABSOLUTE)
file(GLOB_RECURSE sources "${FOLDER}/*.h" "${FOLDER}/*.cpp")
set(found "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    foreach(name IN LISTS FORBIDDEN)
      string(REPLACE ":" "[:]" pattern "${name}")
      if(line MATCHES "(^|[^A-Za-z0-9_])${pattern}($|[^A-Za-z0-9_])")
        file(RELATIVE_PATH shown "${FOLDER}" "${source}")
        string(APPEND found "\n  ${shown}:${number}: ${name}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "a window handles the library's raw rows:${found}")
endif()
message(STATUS "no window handles the library's raw rows")
