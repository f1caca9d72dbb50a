# The browser's build, with emscripten (emcmake cmake): GLFW and WebGL 2 are
# emscripten's own, and in place of the executable comes the site, the page
# and what it loads, in site/ of the build tree.
add_library(glfw INTERFACE)
target_link_options(glfw INTERFACE -sUSE_GLFW=3 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)

# The whole site is built for size, without exceptions (nothing in the
# viewer throws), and optimised across files at the link.
add_compile_options(-Oz -flto -fno-exceptions -fno-rtti)

# The GL functions are emscripten's, called directly (render/gl_api.h):
# nothing to generate, nothing to look up.
function(add_direct_web_gl target)
    add_library(${target} INTERFACE)
endfunction()

# The shader files' WebGL 2 form, written by the build into es_shaders/.
set(KESTROVALIM_ES_SHADER_DIR "${PROJECT_BINARY_DIR}/es_shaders")
function(add_es_shader source name)
    add_custom_command(
        OUTPUT "${KESTROVALIM_ES_SHADER_DIR}/${name}"
        COMMAND "${CMAKE_COMMAND}" "-DINPUT=${source}" "-DOUTPUT=${KESTROVALIM_ES_SHADER_DIR}/${name}"
                -P "${PROJECT_SOURCE_DIR}/web/es_shader.cmake"
        DEPENDS "${source}" "${PROJECT_SOURCE_DIR}/web/es_shader.cmake"
        COMMENT "Writing the WebGL 2 form of ${name}"
        VERBATIM)
endfunction()
add_es_shader("${PROJECT_SOURCE_DIR}/Kestrovalim_Camera_shader.vs" Kestrovalim_Camera_shader.vs)
add_es_shader("${PROJECT_SOURCE_DIR}/Kestrovalim_Camera_shader.fs" Kestrovalim_Camera_shader.fs)
set(KESTROVALIM_WEB_FILES
    "${KESTROVALIM_ES_SHADER_DIR}/Kestrovalim_Camera_shader.vs@Kestrovalim_Camera_shader.vs"
    "${KESTROVALIM_ES_SHADER_DIR}/Kestrovalim_Camera_shader.fs@Kestrovalim_Camera_shader.fs"
    "${PROJECT_SOURCE_DIR}/web/resources/image_icon1.jpg@resources/image_icon1.jpg"
    "${PROJECT_SOURCE_DIR}/web/resources/image_icon2_w_transparency.png@resources/image_icon2_w_transparency.png")

# The page: web/shell.html with its stylesheet and its scripts joined in,
# by what each part does.
set(KESTROVALIM_PAGE_SCRIPTS
    "${PROJECT_SOURCE_DIR}/web/page_notices.js"
    "${PROJECT_SOURCE_DIR}/web/page_loading.js"
    "${PROJECT_SOURCE_DIR}/web/page_keyboard.js"
    "${PROJECT_SOURCE_DIR}/web/page_touch_screen.js"
    "${PROJECT_SOURCE_DIR}/web/page_touch_keys.js"
    "${PROJECT_SOURCE_DIR}/web/page_touch_look.js"
    "${PROJECT_SOURCE_DIR}/web/page_look_keys.js")
set(KESTROVALIM_PAGE_SHELL "${PROJECT_BINARY_DIR}/page/shell.html")
# The page's script ships smaller where the closure compiler,
# which the build uses for emscripten's script too, is there.
set(pageMinifier "")
if(DEFINED ENV{EM_CLOSURE_COMPILER})
    set(pageMinifier "-DCLOSURE=$ENV{EM_CLOSURE_COMPILER}")
endif()
add_custom_command(
    OUTPUT "${KESTROVALIM_PAGE_SHELL}"
    COMMAND "${CMAKE_COMMAND}" "-DMARKUP=${PROJECT_SOURCE_DIR}/web/shell.html"
            "-DSTYLE=${PROJECT_SOURCE_DIR}/web/page.css" "-DSCRIPTS=${KESTROVALIM_PAGE_SCRIPTS}"
            "-DOUTPUT=${KESTROVALIM_PAGE_SHELL}" ${pageMinifier} -P "${PROJECT_SOURCE_DIR}/web/page_shell.cmake"
    DEPENDS "${PROJECT_SOURCE_DIR}/web/shell.html" "${PROJECT_SOURCE_DIR}/web/page.css" ${KESTROVALIM_PAGE_SCRIPTS}
            "${PROJECT_SOURCE_DIR}/web/page_shell.cmake"
    COMMENT "Joining the page's parts"
    VERBATIM)
add_custom_target(kestrovalim_page DEPENDS "${KESTROVALIM_PAGE_SHELL}")

# make_web_site(TARGET [DIRECTORY DIR] [FILES SOURCE@PATH...]): TARGET becomes
# DIR/index.html (site/ of the build tree by default) with its script and
# its wasm, the files built into the wasm at the paths the viewer reads them
# by, relative to its working directory: by default the shader files in
# their WebGL 2 form and the two images.
function(make_web_site target)
    cmake_parse_arguments(ARG "" "DIRECTORY" "FILES" ${ARGN})
    if(NOT ARG_DIRECTORY)
        set(ARG_DIRECTORY "${PROJECT_BINARY_DIR}/site")
    endif()
    if(NOT DEFINED ARG_FILES)
        set(ARG_FILES ${KESTROVALIM_WEB_FILES})
    endif()
    set(sources "")
    foreach(file ${ARG_FILES})
        string(REPLACE "@" ";" parts "${file}")
        list(GET parts 0 source)
        list(APPEND sources "${source}")
    endforeach()
    # The files built into the program (web/embedded_files.h): no file
    # system in the site.
    set(embedded "${PROJECT_BINARY_DIR}/embedded_files/${target}.cpp")
    add_custom_command(
        OUTPUT "${embedded}"
        COMMAND "${CMAKE_COMMAND}" "-DFILES=${ARG_FILES}" "-DOUTPUT=${embedded}"
                -P "${PROJECT_SOURCE_DIR}/web/embed_files.cmake"
        DEPENDS ${sources} "${PROJECT_SOURCE_DIR}/web/embed_files.cmake"
        COMMENT "Embedding the files of ${target}"
        VERBATIM)
    target_sources(${target} PRIVATE "${embedded}")
    add_dependencies(${target} kestrovalim_page)

    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME index SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY "${ARG_DIRECTORY}")
    set(shell "${KESTROVALIM_PAGE_SHELL}")
    set(closure "")
    if(DEFINED ENV{EM_CLOSURE_COMPILER})
        set(closure --closure 1)
    endif()
    # The GL layer without what this viewer never asks of it: error
    # tracking, extension switching, temporary buffer pools, workarounds for
    # browsers older than WebGL 2; no requests held back for a user's
    # gesture, and no errno kept by the script (the viewer makes neither
    # ask); and the page's script for today's browsers.
    target_link_options(${target} PRIVATE
        --shell-file "${shell}" -sMINIFY_HTML=0 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sFILESYSTEM=0
        -sENVIRONMENT=web ${closure} -Oz -flto -sMALLOC=emmalloc
        -sGL_TRACK_ERRORS=0 -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0 -sGL_SUPPORT_SIMPLE_ENABLE_EXTENSIONS=0
        -sGL_EXTENSIONS_IN_PREFIXED_FORMAT=0 -sGL_POOL_TEMP_BUFFERS=0 -sGL_WORKAROUND_SAFARI_GETCONTEXT_BUG=0
        -sHTML5_SUPPORT_DEFERRING_USER_SENSITIVE_REQUESTS=0 -sSUPPORT_ERRNO=0
        -sDYNAMIC_EXECUTION=0 -sTEXTDECODER=2 -sMIN_IE_VERSION=0x7FFFFFFF -sMIN_CHROME_VERSION=85
        -sMIN_FIREFOX_VERSION=79 -sMIN_SAFARI_VERSION=140000
        "-sINCOMING_MODULE_JS_API=[canvas,print,printErr,onExit,onAbort,onRuntimeInitialized,instantiateWasm]")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${shell}"
                 "${PROJECT_SOURCE_DIR}/web/service_worker.js" "${PROJECT_SOURCE_DIR}/web/service_worker.cmake")
    # Beside the page, the worker that keeps the site for a visit offline.
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND "${CMAKE_COMMAND}" "-DSOURCE=${PROJECT_SOURCE_DIR}/web/service_worker.js" "-DSITE=${ARG_DIRECTORY}"
                ${pageMinifier} -P "${PROJECT_SOURCE_DIR}/web/service_worker.cmake"
        COMMENT "Writing the service worker of ${target}"
        VERBATIM)
endfunction()
