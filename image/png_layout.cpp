/*
 * Walks a PNG's chunks in the caller's buffer, taking the layout from the header chunk and
 * renaming empty data chunks in place.
 */
#include "image/png_layout.h"

#include <cstdint>
#include <cstring>

#include "image/png_format.h"

namespace {

bool hasType(const unsigned char* chunk, const char* type)
{
    return std::memcmp(chunk + 4, type, 4) == 0;
}

} // namespace

PngLayout readPngLayout(unsigned char* bytes, std::size_t size)
{
    PngLayout layout;
    if (size < sizeof pngSignature || std::memcmp(bytes, pngSignature, sizeof pngSignature) != 0) {
        return layout;
    }
    layout.isPng = true;
    std::size_t at = sizeof pngSignature;
    // The signature check above and the length check below keep at no greater than size, so this
    // unsigned subtraction cannot wrap.
    for (int chunk = 0; size - at >= pngChunkFraming; ++chunk) {
        const std::uint32_t length = bigEndian32(bytes + at);
        if (length > size - at - pngChunkFraming) {
            break; // runs past the end: left for the decoder to judge
        }
        unsigned char* const start = bytes + at;
        // Data starts 8 bytes into the chunk, so 13 bytes of it reach exactly to start[20], the
        // last byte read here.
        if (hasType(start, "IHDR") && length >= 13 && !layout.headerSeen &&
            (chunk == 0 || (chunk == 1 && hasType(bytes + sizeof pngSignature, "CgBI")))) {
            layout.headerSeen = true;
            layout.width = bigEndian32(start + 8);
            layout.height = bigEndian32(start + 12);
            layout.bitDepth = start[16];
            layout.colourType = start[17];
            layout.interlaced = start[20] != 0;
        }
        if (hasType(start, "IDAT")) {
            if (length > 0) {
                break;
            }
            std::memcpy(start + 4, "idAt", 4);
        }
        if (hasType(start, "IEND")) {
            break;
        }
        // For example, a 13-byte header chunk right after the signature moves at from 8 to 33.
        at += pngChunkFraming + length;
    }
    return layout;
}
