// The browser's inflate of a PNG's data: the decoder's one call for it.
// The site holds only the images it was built with, so no PNG there needs
// its deflate blocks counted, and the site carries no zlib: the decoder's
// own inflater takes every one, into room for its data.
#include <stb/stb_image.h>

#include "image/png_inflate.h"

extern "C" char* stbi_zlib_decode_malloc_guesssize_headerflag(const char* buffer, int len, int initialSize,
                                                              int* outlen, int parseHeader)
{
    return pngDataInflatedByTheDecoder(buffer, len, initialSize, outlen, parseHeader);
}
