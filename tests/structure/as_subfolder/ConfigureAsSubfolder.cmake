# Run by CTest: configures the outer project beside this script, which adds the project in
# SOURCE_DIR as a subfolder, with every part of it that has a CMakeLists of its own switched on.
include(${CMAKE_CURRENT_LIST_DIR}/../../support/ScratchSteps.cmake)
begin_steps(SOURCE_DIR GENERATOR)

run_step("configure as a subfolder" ${CMAKE_COMMAND} -S "${CMAKE_CURRENT_LIST_DIR}" -B "${work}/outer" -G "${GENERATOR}"
         -DSCRIBTONE_SOURCE_DIR=${SOURCE_DIR} -DSCRIBTONE_BUILD_TESTS=ON -DSCRIBTONE_BUILD_BENCHMARKS=ON
         -DSCRIBTONE_BUILD_APP=ON -DSCRIBTONE_BUILD_PLUGINS=ON)

file(REMOVE_RECURSE "${work}")
