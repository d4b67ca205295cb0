# The folders stand on each other in one order (platform, vocabulary, database, description,
# catalogue, generator, output, cli, app): a folder's files may include only
# the folders named here for it. Checked when the build is configured, so a
# include that runs against the order fails the build instead of creeping in.
function(tolvane_allow_includes folder)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  foreach(file IN LISTS files)
    file(STRINGS ${file} includes REGEX "^#include \"[^\"]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
      set(allowed FALSE)
      foreach(room ${folder} ${ARGN})
        string(FIND "${included}" "${room}/" at)
        if(at EQUAL 0)
          set(allowed TRUE)
        endif()
      endforeach()
      # The layer's boxes stay inside it: above it every failure is a value.
      if(included STREQUAL "database/MessageHandler.h" AND NOT folder STREQUAL "database")
        file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${file})
        message(FATAL_ERROR "${shown} includes ${included}: only database/ may show the layer's boxes")
      endif()
      if(NOT allowed)
        file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${file})
        message(FATAL_ERROR "${shown} includes ${included}: ${folder}/ may include only ${ARGN}")
      endif()
    endforeach()
  endforeach()
endfunction()
