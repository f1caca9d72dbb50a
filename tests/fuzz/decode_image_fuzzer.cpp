// libFuzzer target over the decode-and-check step every texture goes through.
#include <cstddef>
#include <cstdint>

#include "decode_as_textures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    decodeAsTextures(data, size);
    return 0;
}
