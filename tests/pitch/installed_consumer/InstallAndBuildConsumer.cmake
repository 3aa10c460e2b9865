# Run by CTest, as a packager of the pitch tracker works: configures the project in SOURCE_DIR in
# a build folder of its own, builds the library alone, installs its component into a temporary
# prefix, then configures, builds and runs the consumer in CONSUMER_DIR against it. Everything it
# writes is in one temporary folder, removed at the end.
include(${CMAKE_CURRENT_LIST_DIR}/../../support/ScratchSteps.cmake)
begin_steps(SOURCE_DIR CONSUMER_DIR GENERATOR CXX_COMPILER)

run_step("configure the project" ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${work}/library" -G "${GENERATOR}"
         -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=Release
         -DSCRIBTONE_BUILD_TESTS=OFF -DSCRIBTONE_BUILD_BENCHMARKS=OFF -DSCRIBTONE_BUILD_APP=OFF -DSCRIBTONE_BUILD_PLUGINS=OFF)
run_step("build the library alone" ${CMAKE_COMMAND} --build "${work}/library" --target pyincpp)
run_step("install" ${CMAKE_COMMAND} --install "${work}/library" --prefix "${work}/prefix" --component pyincpp)
if(NOT EXISTS "${work}/prefix/bin/pyincpp-track")
    file(REMOVE_RECURSE "${work}")
    message(FATAL_ERROR "the component installed no pyincpp-track")
endif()
run_step("configure the consumer" ${CMAKE_COMMAND} -S "${CONSUMER_DIR}" -B "${work}/build" -G "${GENERATOR}"
         -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_PREFIX_PATH=${work}/prefix -DCMAKE_BUILD_TYPE=Release)
run_step("build" ${CMAKE_COMMAND} --build "${work}/build")
run_step("run against the shared library" "${work}/build/consumer_shared")
run_step("run against the static library" "${work}/build/consumer_static")

file(REMOVE_RECURSE "${work}")
