#pragma once

#include <string>

#include "image/decode_image.h"

// The image tests' view of file bytes held in a string.

inline const unsigned char* data(const std::string& bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

// A copy of the bytes that the decoder may change, as it may a file's.
inline DecodedImage decodeCopy(std::string bytes, int channels, int maxSide = 16384)
{
    return decodeImage(reinterpret_cast<unsigned char*>(&bytes[0]), bytes.size(), channels, maxSide);
}

// Whether the bytes decode, at the test drivers' side limit of 16384.
inline bool decodes(const std::string& bytes, int channels)
{
    return decodeCopy(bytes, channels).pixels != nullptr;
}
