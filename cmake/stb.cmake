# stb's headers sit in an stb/ folder on Debian and Fedora and loose in the
# include folder elsewhere (vcpkg, Homebrew, MSYS2). The code always writes
# <stb/stb_image.h>; a forwarding header in the build tree points there.
find_path(STB_IMAGE_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb)
if(NOT STB_IMAGE_INCLUDE_DIR)
    message(FATAL_ERROR "stb_image.h was not found. Install it with 'apt-get install libstb-dev' "
                        "(Debian, Ubuntu) or 'vcpkg install stb', or set STB_IMAGE_INCLUDE_DIR.")
endif()

set(KESTROVALIM_STB_FORWARD_DIR "${PROJECT_BINARY_DIR}/stb_forward")
foreach(header stb_image.h stb_image_write.h)
    if(EXISTS "${STB_IMAGE_INCLUDE_DIR}/${header}")
        file(CONFIGURE OUTPUT "${KESTROVALIM_STB_FORWARD_DIR}/stb/${header}"
             CONTENT "#include \"${STB_IMAGE_INCLUDE_DIR}/${header}\"\n")
    endif()
endforeach()

add_library(kestrovalim_stb_headers INTERFACE)
target_include_directories(kestrovalim_stb_headers SYSTEM INTERFACE "${KESTROVALIM_STB_FORWARD_DIR}")
