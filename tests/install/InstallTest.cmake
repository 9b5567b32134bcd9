# Installs the build into a fresh prefix, then builds and runs a tiny host against
# the installed tree twice: found by find_package(kovra), and by pkg-config; then
# runs the README's Python example with the loader told the installed library's
# folder, as the README says.
# Arguments: BUILD_DIR, HOST_DIR, WORK_DIR, C_COMPILER, SANITIZE (may be empty).
foreach(argument BUILD_DIR HOST_DIR WORK_DIR C_COMPILER)
  if(NOT ${argument})
    message(FATAL_ERROR "${argument} is not set")
  endif()
endforeach()

function(run_step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${output}")
  endif()
  set(step_output "${output}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
run_step("installing" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# A sanitized library wants its runtime in the host too.
set(host_flags "")
if(SANITIZE)
  set(host_flags "-fsanitize=${SANITIZE}")
endif()

run_step("configuring the CMake host" ${CMAKE_COMMAND} -S ${HOST_DIR} -B ${WORK_DIR}/cmake-host -G Ninja
  -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_C_FLAGS=${host_flags})
run_step("building the CMake host" ${CMAKE_COMMAND} --build ${WORK_DIR}/cmake-host)
run_step("running the CMake host" ${WORK_DIR}/cmake-host/kovra_install_host)

find_program(PKG_CONFIG_EXECUTABLE NAMES pkg-config pkgconf REQUIRED)
file(GLOB_RECURSE pc_files ${prefix}/*/kovra.pc)
if(NOT pc_files)
  message(FATAL_ERROR "no kovra.pc installed")
endif()
list(GET pc_files 0 pc_file)
get_filename_component(pc_dir ${pc_file} DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${pc_dir})
run_step("asking pkg-config" ${PKG_CONFIG_EXECUTABLE} --cflags --libs kovra)
separate_arguments(pc_flags UNIX_COMMAND "${step_output}")
run_step("asking pkg-config for libdir" ${PKG_CONFIG_EXECUTABLE} --variable=libdir kovra)
string(STRIP "${step_output}" libdir)
separate_arguments(host_flag_list UNIX_COMMAND "${host_flags}")
run_step("building the pkg-config host" ${C_COMPILER} -std=c99 ${host_flag_list} ${HOST_DIR}/host.c
  ${pc_flags} -Wl,-rpath,${libdir} -o ${WORK_DIR}/pkg-config-host)
run_step("running the pkg-config host" ${WORK_DIR}/pkg-config-host)

# A sanitized library would need its runtime preloaded into the interpreter.
find_program(PYTHON3_EXECUTABLE NAMES python3)
if(PYTHON3_EXECUTABLE AND NOT SANITIZE)
  set(ENV{LD_LIBRARY_PATH} ${libdir})
  run_step("running the README's Python example" ${PYTHON3_EXECUTABLE}
    ${CMAKE_CURRENT_LIST_DIR}/../api/readme_python_host.py ${CMAKE_CURRENT_LIST_DIR}/../../README.md)
endif()
