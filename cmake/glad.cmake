# Generates the OpenGL 3.3 core loader into the build tree with the glad 2
# generator and wraps it in a static library. The generator is the `glad`
# program (Debian's python3-glad) or the Python module that `pip install
# glad2` gives (`python3 -m glad`).
find_program(GLAD_EXECUTABLE glad)
if(GLAD_EXECUTABLE)
    set(KESTROVALIM_GLAD_COMMAND "${GLAD_EXECUTABLE}")
else()
    find_package(Python3 COMPONENTS Interpreter)
    if(Python3_Interpreter_FOUND)
        execute_process(COMMAND "${Python3_EXECUTABLE}" -c "import glad"
                        RESULT_VARIABLE gladImport OUTPUT_QUIET ERROR_QUIET)
        if(gladImport EQUAL 0)
            set(KESTROVALIM_GLAD_COMMAND "${Python3_EXECUTABLE}" -m glad)
        endif()
    endif()
endif()
if(NOT KESTROVALIM_GLAD_COMMAND)
    message(FATAL_ERROR "The glad 2 generator was not found. Install it with "
                        "'apt-get install python3-glad' (Debian, Ubuntu) or 'pip install glad2'.")
endif()

function(add_glad_loader target)
    set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}")
    add_custom_command(
        OUTPUT "${dir}/src/gl.c" "${dir}/include/glad/gl.h" "${dir}/include/KHR/khrplatform.h"
        COMMAND ${KESTROVALIM_GLAD_COMMAND} --api gl:core=3.3 --extensions= --out-path "${dir}"
                --reproducible --quiet c
        COMMENT "Generating the OpenGL loader (${target})"
        VERBATIM)
    add_library(${target} STATIC "${dir}/src/gl.c")
    target_include_directories(${target} SYSTEM PUBLIC "${dir}/include")
    target_link_libraries(${target} PUBLIC ${CMAKE_DL_LIBS})
endfunction()
