# For the scripts that CTest runs with `cmake -P`. begin_steps(VARIABLE...) fails the script unless
# each variable was given (-D...), then makes a temporary folder `work` for everything the script
# writes; run_step(description command...) runs a command and, when it fails, removes the folder
# and fails the script with the command's output. The caller removes `work` at the end.
function(begin_steps)
    foreach(variable IN LISTS ARGN)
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
    set(work "${temporary_root}/scribtone-steps-${suffix}" PARENT_SCOPE)
    file(MAKE_DIRECTORY "${temporary_root}/scribtone-steps-${suffix}")
endfunction()

function(run_step description)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        file(REMOVE_RECURSE "${work}")
        message(FATAL_ERROR "${description} failed (${result}):\n${output}")
    endif()
    message(STATUS "${description}: ${output}")
endfunction()
