# Run by CTest: installs the pitch-tracker component of BUILD_DIR into a temporary prefix, then
# configures, builds and runs the consumer in CONSUMER_DIR against it. Everything it writes is
# in one temporary folder, removed at the end.
foreach(variable BUILD_DIR CONSUMER_DIR GENERATOR CXX_COMPILER)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "${variable} is not set")
    endif()
endforeach()

if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
    set(temporary_root "$ENV{TMPDIR}")
else()
    set(temporary_root "/tmp")
endif()
string(RANDOM LENGTH 12 suffix)
set(work "${temporary_root}/pyincpp-consumer-${suffix}")
file(MAKE_DIRECTORY "${work}")

function(run_step description)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        file(REMOVE_RECURSE "${work}")
        message(FATAL_ERROR "${description} failed (${result}):\n${output}")
    endif()
    message(STATUS "${description}: ${output}")
endfunction()

run_step("install" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${work}/prefix" --component pyincpp)
run_step("configure" ${CMAKE_COMMAND} -S "${CONSUMER_DIR}" -B "${work}/build" -G "${GENERATOR}"
         -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_PREFIX_PATH=${work}/prefix -DCMAKE_BUILD_TYPE=Release)
run_step("build" ${CMAKE_COMMAND} --build "${work}/build")
run_step("run against the shared library" "${work}/build/consumer_shared")
run_step("run against the static library" "${work}/build/consumer_static")

file(REMOVE_RECURSE "${work}")
