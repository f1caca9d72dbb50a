#pragma once

#include <string>

#include "image/decode_image.h"

// The image tests' view of file bytes held in a string.

inline const unsigned char* data(const std::string& bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

// Whether the bytes decode, at the test drivers' side limit of 16384.
inline bool decodes(const std::string& bytes, int channels)
{
    const DecodedImage image = decodeImage(data(bytes), bytes.size(), channels, 16384);
    return image.pixels != nullptr;
}
