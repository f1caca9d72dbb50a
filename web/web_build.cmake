# The browser's build, with emscripten (emcmake cmake): GLFW and WebGL 2 are
# emscripten's own, and in place of the executable comes the site, the page
# and what it loads, in site/ of the build tree.
add_library(glfw INTERFACE)
target_link_options(glfw INTERFACE -sUSE_GLFW=3 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)

# make_web_site(TARGET): TARGET becomes site/index.html with its script, its
# wasm and its data: the shader files in their WebGL 2 form and the images,
# at the paths the viewer reads them by, relative to its working directory.
function(make_web_site target)
    set(siteDir "${PROJECT_BINARY_DIR}/site")
    set(esDir "${PROJECT_BINARY_DIR}/es_shaders")
    set(esShaders "")
    foreach(shader Kestrovalim_Camera_shader.vs Kestrovalim_Camera_shader.fs)
        add_custom_command(
            OUTPUT "${esDir}/${shader}"
            COMMAND "${CMAKE_COMMAND}" "-DINPUT=${PROJECT_SOURCE_DIR}/${shader}" "-DOUTPUT=${esDir}/${shader}"
                    -P "${PROJECT_SOURCE_DIR}/web/es_shader.cmake"
            DEPENDS "${PROJECT_SOURCE_DIR}/${shader}" "${PROJECT_SOURCE_DIR}/web/es_shader.cmake"
            COMMENT "Writing the WebGL 2 form of ${shader}"
            VERBATIM)
        list(APPEND esShaders "${esDir}/${shader}")
    endforeach()
    add_custom_target(${target}_es_shaders DEPENDS ${esShaders})
    add_dependencies(${target} ${target}_es_shaders)

    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME index SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY "${siteDir}")
    set(shell "${PROJECT_SOURCE_DIR}/web/shell.html")
    set(closure "")
    if(DEFINED ENV{EM_CLOSURE_COMPILER})
        set(closure --closure 1)
    endif()
    target_link_options(${target} PRIVATE
        --shell-file "${shell}" -sMINIFY_HTML=0 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
        -sENVIRONMENT=web ${closure}
        "SHELL:--preload-file ${esDir}/Kestrovalim_Camera_shader.vs@Kestrovalim_Camera_shader.vs"
        "SHELL:--preload-file ${esDir}/Kestrovalim_Camera_shader.fs@Kestrovalim_Camera_shader.fs"
        "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/resources@resources")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${shell}" ${esShaders})
endfunction()
