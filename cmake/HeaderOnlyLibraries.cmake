# nlohmann-json, CLI11 and dtl for a cross build: their headers, copied into a folder
# of their own. The host's CMake packages for them would put the host's
# /usr/include on the include path, ahead of the target's C library headers.
set(TOLVANE_HOST_INCLUDE /usr/include CACHE PATH "Folder holding the host's nlohmann/, CLI/ and dtl/ headers")

set(header_only_dir ${CMAKE_BINARY_DIR}/header-only)
foreach(folder nlohmann CLI dtl)
  if(NOT EXISTS ${TOLVANE_HOST_INCLUDE}/${folder})
    message(FATAL_ERROR "${TOLVANE_HOST_INCLUDE}/${folder} not found (nlohmann-json3-dev, libcli11-dev, libdtl-dev)")
  endif()
  file(COPY ${TOLVANE_HOST_INCLUDE}/${folder} DESTINATION ${header_only_dir})
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${header_only_dir})
add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${header_only_dir})
add_library(dtl::dtl INTERFACE IMPORTED GLOBAL)
set_target_properties(dtl::dtl PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${header_only_dir})
