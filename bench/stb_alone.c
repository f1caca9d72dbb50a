/*
 * Wraps a private copy of stb_image, compiled static to this unit, so its flip setting stays apart
 * from that of any other copy in the program.
 */
#include "stb_alone.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

unsigned char* stbAloneLoad(const unsigned char* bytes, int size, int* width, int* height, int channels)
{
    int fileChannels = 0;
    return stbi_load_from_memory(bytes, size, width, height, &fileChannels, channels);
}

void stbAloneFree(unsigned char* pixels)
{
    stbi_image_free(pixels);
}

void stbAloneBottomRowFirst(int bottomRowFirst)
{
    stbi_set_flip_vertically_on_load(bottomRowFirst);
}
