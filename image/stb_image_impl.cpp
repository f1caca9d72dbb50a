// The image decoder's implementation, built with the JPEG and PNG decoders
// only: it picks a decoder from a file's contents, not its name, so every
// other format is refused rather than decoded by code we do not need. The
// viewer hands it bytes it has read itself, never reads its failure
// strings and loads no floating-point images, so those parts are left out.
//
// Every buffer it allocates starts zeroed: on some damaged PNGs the decoder
// reads bytes it never wrote, and those must not be whatever the heap held.
#include <cstdlib>
#include <cstring>

namespace {

void* zeroedRealloc(void* pointer, std::size_t oldSize, std::size_t newSize)
{
    auto* grown = static_cast<unsigned char*>(std::realloc(pointer, newSize));
    if (grown != nullptr && newSize > oldSize) {
        std::memset(grown + oldSize, 0, newSize - oldSize);
    }
    return grown;
}

} // namespace

#define STBI_MALLOC(size) std::calloc(1, size)
#define STBI_REALLOC(pointer, size) std::realloc(pointer, size)
#define STBI_REALLOC_SIZED(pointer, oldSize, newSize) zeroedRealloc(pointer, oldSize, newSize)
#define STBI_FREE(pointer) std::free(pointer)

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_FAILURE_STRINGS
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb/stb_image.h>
