# Generates the OpenGL 3.3 core loader into the build tree with Debian's
# glad 2 generator and wraps it in a static library. With DEBUG set the
# loader is built with glad's call wrappers, so a test can record every GL
# call the viewer makes.
find_program(GLAD_EXECUTABLE glad HINTS /usr/bin NO_CACHE)
if(NOT GLAD_EXECUTABLE)
    message(FATAL_ERROR "The glad 2 generator was not found. Install it with: apt-get install python3-glad")
endif()

function(add_glad_loader target)
    cmake_parse_arguments(ARG "DEBUG" "" "" ${ARGN})
    set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}")
    set(flags "")
    if(ARG_DEBUG)
        set(flags --debug)
    endif()
    add_custom_command(
        OUTPUT "${dir}/src/gl.c" "${dir}/include/glad/gl.h" "${dir}/include/KHR/khrplatform.h"
        COMMAND "${GLAD_EXECUTABLE}" --api gl:core=3.3 --extensions= --out-path "${dir}"
                --reproducible --quiet c ${flags}
        COMMENT "Generating the OpenGL loader (${target})"
        VERBATIM)
    add_library(${target} STATIC "${dir}/src/gl.c")
    target_include_directories(${target} SYSTEM PUBLIC "${dir}/include")
    target_link_libraries(${target} PUBLIC ${CMAKE_DL_LIBS})
endfunction()
