# The entry points of the fuzz targets, shared by the fuzz build and the
# regression test of the regular build.  A definition reader whose engine is
# not in this build is left out with its entry.
include_guard(GLOBAL)

add_library(qorv_fuzz_entries STATIC
    "${CMAKE_CURRENT_LIST_DIR}/fuzz_entries.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/fuzz_input_file.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/image_entries.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/expression_entry.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/definition_entries.cpp")
target_include_directories(qorv_fuzz_entries PUBLIC "${CMAKE_CURRENT_LIST_DIR}")
target_compile_definitions(qorv_fuzz_entries PRIVATE QORV_PLUGIN_DIR="${QORV_PLUGIN_DIR}")
target_link_libraries(qorv_fuzz_entries PUBLIC qorv_host_core qorv_exprlang)
# The targets of this build, by the names of their entries.
set(QORV_FUZZ_TARGETS qrv bmp gif expression)

# The image readers are loaded from the plug-in folder, as the host loads them.
foreach(format QRV BMP GIF)
    if(TARGET Qorv_${format})
        add_dependencies(qorv_fuzz_entries Qorv_${format})
    endif()
endforeach()

foreach(engine convolve:KERNELS:krn pixelfn:PIXEL_MAPS:pmf tonecurve:TONE_CURVES:hmf)
    string(REPLACE ":" ";" parts "${engine}")
    list(GET parts 0 plugin)
    list(GET parts 1 define)
    list(GET parts 2 target)
    if(TARGET qorv_${plugin}_engine)
        target_link_libraries(qorv_fuzz_entries PUBLIC qorv_${plugin}_engine)
        target_compile_definitions(qorv_fuzz_entries PRIVATE QORV_FUZZ_${define}=1)
        list(APPEND QORV_FUZZ_TARGETS ${target})
    endif()
endforeach()
