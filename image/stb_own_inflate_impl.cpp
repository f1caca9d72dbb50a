// The image decoder's own inflater, alone: the decoder's image formats are
// built without it (stb_image_impl.cpp), and its PNG data reaches this only
// through png_inflate.cpp. Built as a private copy, so that none of the
// decoder's other functions is defined twice.
#include "image/decoder_memory.h"
#include "image/stb_own_inflate.h"

#define STBI_MALLOC(size) allocateForDecoder(size)
#define STBI_REALLOC(block, size) reallocateForDecoder(block, size)
#define STBI_FREE(block) releaseForDecoder(block)

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_SUPPORT_ZLIB
#define STBI_NO_JPEG
#define STBI_NO_PNG
#define STBI_NO_BMP
#define STBI_NO_PSD
#define STBI_NO_TGA
#define STBI_NO_GIF
#define STBI_NO_HDR
#define STBI_NO_PIC
#define STBI_NO_PNM
#define STBI_NO_STDIO
#define STBI_NO_FAILURE_STRINGS
#define STBI_NO_LINEAR
#include <stb/stb_image.h>

char* stbOwnInflate(const char* buffer, int len, int initialSize, int* outlen, int parseHeader)
{
    return stbi_zlib_decode_malloc_guesssize_headerflag(buffer, len, initialSize, outlen, parseHeader);
}
