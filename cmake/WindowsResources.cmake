# Version information, manifest and icon for the Windows programs.
#
#   tolvane_windows_resources(TARGET DESCRIPTION "text" [COMMON_CONTROLS])
#
# gives TARGET a VERSIONINFO from the project's version, the manifest
# (long paths, UTF-8 as the ANSI code page, Windows 10) and the main icon,
# made from the drawn PNGs in resources/icons when the build runs.
# COMMON_CONTROLS adds the dependency on version 6 of the common controls,
# which a window needs for today's look. A program's own resources (dialogs,
# strings) go in further .rc files of its own.
include_guard(GLOBAL)
enable_language(RC)

set(TOLVANE_RESOURCE_TEMPLATES ${CMAKE_CURRENT_LIST_DIR}/../resources/windows)
set(TOLVANE_ICON_FILE ${CMAKE_BINARY_DIR}/resources/tolvane.ico)

# The icon's number is the one the window loads it by.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../resources/ResourceIds.h icon_line REGEX "kIconMain = [0-9]+")
string(REGEX REPLACE ".*kIconMain = ([0-9]+).*" "\\1" TOLVANE_ICON_ID "${icon_line}")
if(NOT TOLVANE_ICON_ID MATCHES "^[0-9]+$")
  message(FATAL_ERROR "kIconMain not found in resources/ResourceIds.h")
endif()

# icoutils' icotool (scripts/build-windows installs it); a build on Windows
# itself may lack it and then goes without the icon.
find_program(TOLVANE_ICOTOOL icotool)
if(TOLVANE_ICOTOOL)
  set(icon_images
    ${CMAKE_CURRENT_LIST_DIR}/../resources/icons/tolvane-16.png
    ${CMAKE_CURRENT_LIST_DIR}/../resources/icons/tolvane-32.png
    ${CMAKE_CURRENT_LIST_DIR}/../resources/icons/tolvane-48.png)
  add_custom_command(
    OUTPUT ${TOLVANE_ICON_FILE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/resources
    COMMAND ${TOLVANE_ICOTOOL} --create --output=${TOLVANE_ICON_FILE} ${icon_images}
    DEPENDS ${icon_images}
    COMMENT "Icon tolvane.ico from resources/icons"
    VERBATIM)
  add_custom_target(tolvane_icon DEPENDS ${TOLVANE_ICON_FILE})
  set(TOLVANE_ICON_LINE "${TOLVANE_ICON_ID} ICON \"${TOLVANE_ICON_FILE}\"")
else()
  message(WARNING "icotool (icoutils) not found: the Windows programs get no icon")
  add_custom_target(tolvane_icon)
  set(TOLVANE_ICON_FILE "")
  set(TOLVANE_ICON_LINE "")
endif()

file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../LICENSE TOLVANE_RES_COPYRIGHT REGEX "^Copyright" LIMIT_COUNT 1)

function(tolvane_windows_resources target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "COMMON_CONTROLS" "DESCRIPTION" "")
  set(TOLVANE_RES_NAME ${target})
  set(TOLVANE_RES_FILE_NAME ${target}.exe)
  set(TOLVANE_RES_DESCRIPTION "${arg_DESCRIPTION}")
  set(TOLVANE_RES_VERSION4 ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
  set(TOLVANE_RES_VERSION_COMMAS ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0)
  set(TOLVANE_RES_DEPENDENCIES "")
  if(arg_COMMON_CONTROLS)
    string(CONCAT TOLVANE_RES_DEPENDENCIES
      "  <dependency>\n    <dependentAssembly>\n"
      "      <assemblyIdentity type=\"win32\" name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"\n"
      "                        processorArchitecture=\"*\" publicKeyToken=\"6595b64144ccf1df\" language=\"*\"/>\n"
      "    </dependentAssembly>\n  </dependency>\n")
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
  set(TOLVANE_RES_MANIFEST ${out}/${target}.manifest)
  configure_file(${TOLVANE_RESOURCE_TEMPLATES}/application.manifest.in ${TOLVANE_RES_MANIFEST} @ONLY)
  configure_file(${TOLVANE_RESOURCE_TEMPLATES}/application.rc.in ${out}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${out}/${target}.rc)
  set_source_files_properties(${out}/${target}.rc PROPERTIES
    OBJECT_DEPENDS "${TOLVANE_ICON_FILE};${TOLVANE_RES_MANIFEST}")
  add_dependencies(${target} tolvane_icon)
  if(MSVC)
    # The manifest is the one in the resources, not one of the linker's.
    target_link_options(${target} PRIVATE /MANIFEST:NO)
  endif()
endfunction()
