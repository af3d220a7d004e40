# Runs every case of the benchmark program once, on the smallest picture,
# and fails when the program fails or a case reports an error, so that no
# row of benchmarks/compare breaks unseen.  It times nothing.
#
#   cmake -DBENCH=<qorv_bench> -P run_once.cmake
set(smallest_side 64)
execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env QORV_BENCH_SIDE=${smallest_side} QORV_BENCH_ONCE=1
            "${BENCH}" --benchmark_min_time=0 --benchmark_format=json
    OUTPUT_VARIABLE report
    ERROR_VARIABLE errors
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${BENCH} ended with ${status}:\n${errors}")
endif()
string(JSON count ERROR_VARIABLE unreadable LENGTH "${report}" benchmarks)
if(unreadable OR count EQUAL 0)
    message(FATAL_ERROR "${BENCH} ran no case:\n${errors}")
endif()
math(EXPR last "${count} - 1")
set(failures "")
foreach(entry RANGE ${last})
    string(JSON name GET "${report}" benchmarks ${entry} name)
    string(JSON failed ERROR_VARIABLE fine GET "${report}" benchmarks ${entry} error_occurred)
    if(NOT fine AND failed)
        string(JSON why GET "${report}" benchmarks ${entry} error_message)
        string(APPEND failures "\n  ${name}: ${why}")
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "cases that failed:${failures}")
endif()
message(STATUS "${count} cases ran once")
