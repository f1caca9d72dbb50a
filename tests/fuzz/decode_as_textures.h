#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

#include <stb/stb_image.h>

#include "image/decode_image.h"

// Decodes the bytes as the viewer decodes each of its two textures: to 3
// and to 4 channels, with its vertical flip, at the side limit of the test
// drivers' GL (16384). The decoder's checks and its budget, not a smaller
// limit here, must keep a claim the data cannot back from costing memory.
inline void decodeAsTextures(const unsigned char* data, std::size_t size)
{
    stbi_set_flip_vertically_on_load(1);
    for (const int channels : {3, 4}) {
        std::vector<unsigned char> bytes(data, data + size); // the decoder may change them
        const DecodedImage image = decodeImage(bytes.data(), bytes.size(), channels, 16384);
        if (image.pixels != nullptr) {
            // Touch every byte, so a short buffer shows as an overflow.
            unsigned sum = 0;
            const std::size_t pixelBytes = static_cast<std::size_t>(image.width) *
                                           static_cast<std::size_t>(image.height) *
                                           static_cast<std::size_t>(channels);
            for (std::size_t i = 0; i < pixelBytes; ++i) sum += image.pixels[i];
            (void)sum;
        }
    }
}
