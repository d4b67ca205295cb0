# find_package(Tolvane): the tolvane-gen program (Tolvane::tolvane-gen,
# TOLVANE_GEN_EXECUTABLE) and tolvane_add_wrappers(), which generates a
# target's wrappers at build time from a committed snapshot and project file.
#
#   tolvane_add_wrappers(<target> PROJECT <tolvane.json>
#                        [CATALOGUE <snapshot.json>] [OUTPUT_DIRECTORY <dir>])
#
# PROJECT is the project file (its filters, call style and login); the
# wrappers come from its "catalogue" (or CATALOGUE), never from a server, so
# a build is offline and gives the same files each time. They are written
# into OUTPUT_DIRECTORY (default: tolvane/<target> in the current binary
# folder), which is added to the target's include path, and compiled as the
# target's sources.

cmake_policy(PUSH)
cmake_policy(VERSION 3.20)

# Installed as <prefix>/share/cmake/Tolvane (Debian) or <folder>/cmake (the
# Windows zip, the program beside that folder); else found on the PATH.
find_program(TOLVANE_GEN_EXECUTABLE NAMES tolvane-gen
             HINTS "${CMAKE_CURRENT_LIST_DIR}/../../../bin" "${CMAKE_CURRENT_LIST_DIR}/.."
             NO_DEFAULT_PATH)
find_program(TOLVANE_GEN_EXECUTABLE NAMES tolvane-gen)
if(NOT TOLVANE_GEN_EXECUTABLE)
  set(Tolvane_FOUND FALSE)
  set(Tolvane_NOT_FOUND_MESSAGE "tolvane-gen was found neither beside ${CMAKE_CURRENT_LIST_FILE} nor on the PATH")
  cmake_policy(POP)
  return()
endif()
if(NOT TARGET Tolvane::tolvane-gen)
  add_executable(Tolvane::tolvane-gen IMPORTED)
  set_target_properties(Tolvane::tolvane-gen PROPERTIES IMPORTED_LOCATION "${TOLVANE_GEN_EXECUTABLE}")
endif()

function(tolvane_add_wrappers target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PROJECT;CATALOGUE;OUTPUT_DIRECTORY" "")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tolvane_add_wrappers(${target}): unexpected arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "tolvane_add_wrappers: ${target} is not a target")
  endif()
  if(NOT arg_PROJECT)
    message(FATAL_ERROR "tolvane_add_wrappers(${target}): PROJECT names the project file (tolvane.json)")
  endif()
  get_filename_component(project "${arg_PROJECT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  if(arg_CATALOGUE)
    get_filename_component(catalogue "${arg_CATALOGUE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  else()
    # The snapshot the project file names, relative to its folder.
    file(READ "${project}" text)
    string(JSON catalogue ERROR_VARIABLE error GET "${text}" catalogue)
    if(error)
      message(FATAL_ERROR "tolvane_add_wrappers(${target}): ${project} names no \"catalogue\" (a snapshot taken "
                          "with tolvane-gen --snapshot) to generate from; give CATALOGUE")
    endif()
    get_filename_component(project_dir "${project}" DIRECTORY)
    get_filename_component(catalogue "${catalogue}" ABSOLUTE BASE_DIR "${project_dir}")
  endif()
  if(arg_OUTPUT_DIRECTORY)
    get_filename_component(out "${arg_OUTPUT_DIRECTORY}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  else()
    set(out "${CMAKE_CURRENT_BINARY_DIR}/tolvane/${target}")
  endif()

  # The files are known when CMake configures; a changed snapshot or project
  # file configures again, so that a procedure added or removed is seen.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${project}" "${catalogue}")
  set(generate "${TOLVANE_GEN_EXECUTABLE}" --project "${project}" --from "${catalogue}" --out "${out}")
  execute_process(COMMAND ${generate} --list-outputs
                  RESULT_VARIABLE result OUTPUT_VARIABLE listed ERROR_VARIABLE failure)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "tolvane_add_wrappers(${target}): tolvane-gen --list-outputs failed (${result}):\n${failure}")
  endif()
  string(STRIP "${listed}" listed)
  string(REPLACE "\n" ";" files "${listed}")

  # Unchanged wrappers keep their old time, so they cannot be the command's
  # output: a witness file is, and the wrappers are its byproducts. The
  # command runs again only when its inputs are newer than the witness, and
  # then recompiles only the wrappers whose bytes changed.
  set(witness "${CMAKE_CURRENT_BINARY_DIR}/${target}-wrappers.witness")
  add_custom_command(
    OUTPUT "${witness}"
    COMMAND ${generate} --force --prune
    COMMAND "${CMAKE_COMMAND}" -E touch "${witness}"
    BYPRODUCTS ${files}
    DEPENDS "${project}" "${catalogue}" "${TOLVANE_GEN_EXECUTABLE}"
    COMMENT "Generating the stored-procedure wrappers of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${files} "${witness}")
  target_include_directories(${target} PRIVATE "${out}")
endfunction()

cmake_policy(POP)
