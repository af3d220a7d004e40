# Build rules shared by every library of the project: compiler settings, the
# per-library resource table and qorv_add_plugin().

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

# Repeatable floating point: no contraction into fused multiply-adds, no
# fast-math, no tuning for the build machine.
add_compile_options(-ffp-contract=off -Wall -Wextra -Wpedantic)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-fno-gnu-unique)
endif()
if(QORV_WERROR)
    add_compile_options(-Werror)
endif()
if(QORV_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

set(QORV_PLUGIN_DIR "${CMAKE_BINARY_DIR}/plugins")
set(QORV_EXPORT_MAP "${CMAKE_CURRENT_LIST_DIR}/exports.map")
set(QORV_EMBED_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/embed_resources.cmake")

# qorv_add_resources(<target> <type> <id> <file> [<type> <id> <file>...])
# Compiles the files into <target> and gives it qorvFindResource().  The type
# is ICON (an SVG drawing) or HTML (a page).
function(qorv_add_resources target)
    set(entries "")
    set(files "")
    set(args ${ARGN})
    list(LENGTH args count)
    if(count EQUAL 0)
        set(args NONE 0 "")
    endif()
    while(args)
        list(POP_FRONT args type id file)
        if(NOT type STREQUAL "NONE")
            cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
            list(APPEND files "${file}")
            list(APPEND entries "${type}:${id}:${file}")
        endif()
    endwhile()
    set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp")
    string(REPLACE ";" "|" joined "${entries}")
    add_custom_command(
        OUTPUT "${out}"
        COMMAND ${CMAKE_COMMAND} "-DOUTPUT=${out}" "-DENTRIES=${joined}" -P "${QORV_EMBED_SCRIPT}"
        DEPENDS ${files} "${QORV_EMBED_SCRIPT}"
        COMMENT "Embedding the resources of ${target}"
        VERBATIM)
    target_sources(${target} PRIVATE "${out}")
endfunction()

# qorv_add_plugin(<Name> SOURCES ... [LIBS ...] [RESOURCES <type> <id> <file> ...]
#                 [OUTPUT_DIRECTORY <dir>])
# Builds plugins/Qorv_<Name>.so, which exports only its dll... functions and
# qorvFindResource.  A library built for tests names its own folder, so that
# the host never finds it among the real plug-ins.
function(qorv_add_plugin name)
    cmake_parse_arguments(PLUGIN "" "OUTPUT_DIRECTORY;HELP" "SOURCES;LIBS;RESOURCES" ${ARGN})
    set(target Qorv_${name})
    if(NOT PLUGIN_OUTPUT_DIRECTORY)
        set(PLUGIN_OUTPUT_DIRECTORY "${QORV_PLUGIN_DIR}")
    endif()
    add_library(${target} MODULE ${PLUGIN_SOURCES})
    set_target_properties(${target} PROPERTIES
        PREFIX ""
        LIBRARY_OUTPUT_DIRECTORY "${PLUGIN_OUTPUT_DIRECTORY}"
        LINK_DEPENDS "${QORV_EXPORT_MAP}")
    # Every plug-in carries the four common exports.
    target_link_libraries(${target} PRIVATE qorv_common_exports ${PLUGIN_LIBS})
    target_link_options(${target} PRIVATE
        "-Wl,--version-script=${QORV_EXPORT_MAP}" -Wl,--exclude-libs,ALL -Wl,--no-undefined -Wl,-Bsymbolic)
    target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
    qorv_add_resources(${target} ${PLUGIN_RESOURCES})
    if(PLUGIN_HELP)
        # The compiled help: one HTML page beside the library, under the name
        # the dialog's F1 opens.
        set(help "${PLUGIN_OUTPUT_DIRECTORY}/${target}.chm")
        add_custom_command(
            OUTPUT "${help}"
            COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_CURRENT_SOURCE_DIR}/${PLUGIN_HELP}" "${help}"
            DEPENDS "${PLUGIN_HELP}"
            COMMENT "Installing the help of ${target}")
        add_custom_target(${target}_help ALL DEPENDS "${help}")
        add_dependencies(${target} ${target}_help)
    endif()
    if(PLUGIN_OUTPUT_DIRECTORY STREQUAL QORV_PLUGIN_DIR)
        set_property(GLOBAL APPEND PROPERTY QORV_PLUGINS ${target})
    endif()
endfunction()
