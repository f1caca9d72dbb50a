// libFuzzer target over the decode-and-check step every texture goes through.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include <stb/stb_image.h>

#include "image/decode_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Both slots' channel counts, with the viewer's vertical flip, and the
    // side limit of the test drivers' GL (16384): the decoder's checks and
    // its budget, not a smaller limit here, must keep a claim the data
    // cannot back from costing memory.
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
    return 0;
}
