# stb's headers sit in an stb/ folder on Debian and Fedora and loose in the
# include folder elsewhere (vcpkg, Homebrew, MSYS2). The code always writes
# <stb/HEADER>; a forwarding header in the build tree points there.
find_path(STB_IMAGE_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb)
if(NOT STB_IMAGE_INCLUDE_DIR)
    message(FATAL_ERROR "stb_image.h was not found. Install it with 'apt-get install libstb-dev' "
                        "(Debian, Ubuntu) or 'vcpkg install stb', or set STB_IMAGE_INCLUDE_DIR.")
endif()

# The decoder is compiled in, so its version is part of the viewer: the one
# its checks and tests were made against is Debian 12's.
set(KESTROVALIM_STB_IMAGE_EXPECTED "2.27")
file(STRINGS "${STB_IMAGE_INCLUDE_DIR}/stb_image.h" stbImageBanner LIMIT_COUNT 1
     REGEX "stb_image - v[0-9.]+")
string(REGEX MATCH "v([0-9.]+)" stbImageVersion "${stbImageBanner}")
set(stbImageVersion "${CMAKE_MATCH_1}")
if(NOT stbImageVersion STREQUAL KESTROVALIM_STB_IMAGE_EXPECTED)
    message(WARNING "stb_image ${stbImageVersion} found in ${STB_IMAGE_INCLUDE_DIR}; this viewer expects "
                    "${KESTROVALIM_STB_IMAGE_EXPECTED} (Debian 12's libstb-dev). Going on with it.")
endif()

set(KESTROVALIM_STB_FORWARD_DIR "${PROJECT_BINARY_DIR}/stb_forward")
add_library(kestrovalim_stb_headers INTERFACE)
target_include_directories(kestrovalim_stb_headers SYSTEM INTERFACE "${KESTROVALIM_STB_FORWARD_DIR}")

# Makes <stb/HEADER> reach the header found beside stb_image.h.
function(kestrovalim_stb_forward header)
    if(NOT EXISTS "${STB_IMAGE_INCLUDE_DIR}/${header}")
        message(FATAL_ERROR "${header} was not found beside stb_image.h in ${STB_IMAGE_INCLUDE_DIR}.")
    endif()
    file(CONFIGURE OUTPUT "${KESTROVALIM_STB_FORWARD_DIR}/stb/${header}"
         CONTENT "#include \"${STB_IMAGE_INCLUDE_DIR}/${header}\"\n")
endfunction()
kestrovalim_stb_forward(stb_image.h)
