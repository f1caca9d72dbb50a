# Sites for the web tests, each the viewer's own with one thing of its data
# left out or broken, beside the real one in sites/NAME/ of the build tree:
# the page must show the lines the desktop prints for the same files.
add_es_shader("${PROJECT_SOURCE_DIR}/tests/web/fixtures/does_not_compile.fs" does_not_compile.fs)
set(vertexShader "${KESTROVALIM_ES_SHADER_DIR}/Kestrovalim_Camera_shader.vs@Kestrovalim_Camera_shader.vs")
set(fragmentShader "${KESTROVALIM_ES_SHADER_DIR}/Kestrovalim_Camera_shader.fs@Kestrovalim_Camera_shader.fs")
set(images
    "${PROJECT_SOURCE_DIR}/web/resources/image_icon1.jpg@resources/image_icon1.jpg"
    "${PROJECT_SOURCE_DIR}/web/resources/image_icon2_w_transparency.png@resources/image_icon2_w_transparency.png")

function(add_broken_site name)
    add_executable(site_${name} app/main.cpp)
    target_link_libraries(site_${name} PRIVATE kestrovalim_core)
    make_web_site(site_${name} DIRECTORY "${PROJECT_BINARY_DIR}/sites/${name}" FILES ${ARGN})
endfunction()

add_broken_site(no_vertex_shader ${fragmentShader} ${images})
add_broken_site(no_fragment_shader ${vertexShader} ${images})
add_broken_site(fragment_shader_does_not_compile ${vertexShader}
                "${KESTROVALIM_ES_SHADER_DIR}/does_not_compile.fs@Kestrovalim_Camera_shader.fs" ${images})
add_broken_site(no_images ${vertexShader} ${fragmentShader})
add_broken_site(vertex_shader_is_a_folder "${PROJECT_SOURCE_DIR}/tests/web/fixtures/not_a_file@Kestrovalim_Camera_shader.vs"
                ${fragmentShader} ${images})
