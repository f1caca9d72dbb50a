# The browser's build, with emscripten (emcmake cmake): GLFW and WebGL 2 are
# emscripten's own, and in place of the executable comes the site, the page
# and what it loads, in site/ of the build tree.
add_library(glfw INTERFACE)
target_link_options(glfw INTERFACE -sUSE_GLFW=3 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)

function(add_web_site)
    add_executable(kestrovalim_camera web/main_web.cpp)
    target_link_libraries(kestrovalim_camera PRIVATE kestrovalim_core)
    kestrovalim_warnings(kestrovalim_camera)
    set(siteDir "${PROJECT_BINARY_DIR}/site")
    set_target_properties(kestrovalim_camera PROPERTIES
        OUTPUT_NAME index SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY "${siteDir}")
    set(shell "${PROJECT_SOURCE_DIR}/web/shell.html")
    set(closure "")
    if(DEFINED ENV{EM_CLOSURE_COMPILER})
        set(closure --closure 1)
    endif()
    # The shader files and the images, at the paths the viewer reads them
    # by, relative to its working directory.
    target_link_options(kestrovalim_camera PRIVATE
        --shell-file "${shell}" -sMINIFY_HTML=0 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
        -sENVIRONMENT=web ${closure}
        "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/Kestrovalim_Camera_shader.vs@Kestrovalim_Camera_shader.vs"
        "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/Kestrovalim_Camera_shader.fs@Kestrovalim_Camera_shader.fs"
        "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/resources@resources")
    set_property(TARGET kestrovalim_camera APPEND PROPERTY LINK_DEPENDS "${shell}")
endfunction()
