// The image decoder's implementation, built with the JPEG and PNG decoders
// only: it picks a decoder from a file's contents, not its name, so every
// other format is refused rather than decoded by code we do not need. The
// viewer hands it bytes it has read itself, never reads its failure
// strings and loads no floating-point images, so those parts are left out.
// Its inflater is left out too: a PNG's data reaches png_inflate.cpp, which
// picks between that inflater (built apart) and zlib's.
//
// Every buffer it allocates is counted against the budget of the decode
// under way, and starts zeroed: on some damaged PNGs the decoder reads bytes
// it never wrote, and those must not be whatever the heap held. Its local
// variables start zeroed too (the build's kestrovalim_zeroed_locals), for a
// palette's entries past those the file gives.
#include "image/decoder_memory.h"

#define STBI_MALLOC(size) allocateForDecoder(size)
#define STBI_REALLOC(block, size) reallocateForDecoder(block, size)
#define STBI_FREE(block) releaseForDecoder(block)

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_FAILURE_STRINGS
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_ZLIB
#include <stb/stb_image.h>
