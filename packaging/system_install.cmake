# The viewer installed as a system package, for CPack's DEB generator:
#   /usr/bin/kestrovalim-camera                the command, a launcher
#   /usr/lib/kestrovalim-camera/               the program itself
#   /usr/share/kestrovalim-camera/             its shader files and resources/
# plus a desktop entry, an icon, a manual page and the Debian documents.
set(packageName kestrovalim-camera)
set(dataDir share/${packageName})
set(docDir share/doc/${packageName})

install(TARGETS kestrovalim_camera DESTINATION lib/${packageName})
# After the strip: the compilers' version notes go too, as Debian's own
# packages drop them (lintian: binary-has-unneeded-section).
install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/${packageName}/$<TARGET_FILE_NAME:kestrovalim_camera>\"
                  COMMAND_ERROR_IS_FATAL ANY)")
# The launcher answers --version with the package's version.
configure_file(packaging/kestrovalim-camera.sh.in "${PROJECT_BINARY_DIR}/packaging/kestrovalim-camera.sh" @ONLY)
install(PROGRAMS "${PROJECT_BINARY_DIR}/packaging/kestrovalim-camera.sh" DESTINATION bin RENAME ${packageName})
install(FILES Kestrovalim_Camera_shader.vs Kestrovalim_Camera_shader.fs DESTINATION ${dataDir})
install(DIRECTORY resources DESTINATION ${dataDir})
install(FILES packaging/kestrovalim-camera.desktop DESTINATION share/applications)
install(FILES packaging/kestrovalim-camera.png DESTINATION share/icons/hicolor/128x128/apps)
install(FILES packaging/copyright DESTINATION ${docDir})

# The manual page and the changelog, compressed as Debian wants them: with
# gzip -9n, so that the same sources give the same bytes.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(compressed "")
foreach(pair "kestrovalim-camera.1|kestrovalim-camera.1.gz" "changelog|changelog.gz")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 source)
    list(GET pair 1 output)
    add_custom_command(
        OUTPUT "${PROJECT_BINARY_DIR}/packaging/${output}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/packaging"
        COMMAND "${GZIP_EXECUTABLE}" -9n -c "${PROJECT_SOURCE_DIR}/packaging/${source}"
                > "${PROJECT_BINARY_DIR}/packaging/${output}"
        DEPENDS "${PROJECT_SOURCE_DIR}/packaging/${source}"
        VERBATIM)
    list(APPEND compressed "${PROJECT_BINARY_DIR}/packaging/${output}")
endforeach()
add_custom_target(package_documents ALL DEPENDS ${compressed})
install(FILES "${PROJECT_BINARY_DIR}/packaging/kestrovalim-camera.1.gz" DESTINATION share/man/man1)
install(FILES "${PROJECT_BINARY_DIR}/packaging/changelog.gz" DESTINATION ${docDir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${packageName})
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "The Kestrovalim Camera developers <developers@kestrovalim-camera.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small 3D viewer with a first-person fly camera")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Kestrovalim Camera opens one 800x600 OpenGL 3.3 window and draws ten spinning\n"
    "copies of a textured, vertex-coloured quad or cube, seen through a\n"
    "first-person fly camera: the mouse turns it, the arrow keys fly it and the\n"
    "scroll wheel zooms. P shows wireframe, R cycles three rendering types, S\n"
    "switches between quads and cubes and Escape quits.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The machine's own architecture, as dpkg names it.
find_program(DPKG_EXECUTABLE dpkg REQUIRED)
execute_process(COMMAND "${DPKG_EXECUTABLE}" --print-architecture
                OUTPUT_VARIABLE debianArchitecture OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "${debianArchitecture}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
