// The image decoder's implementation, built with the JPEG and PNG decoders
// only: it picks a decoder from a file's contents, not its name, so every
// other format is refused rather than decoded by code we do not need.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
