/*
 * Walks a PNG's chunks twice with one shared walker, so both passes agree on where each chunk
 * lies. The first pass only looks for an empty IDAT chunk; without one, out is left untouched.
 * Otherwise the second pass rebuilds out from the signature, the chunks to keep and whatever
 * follows the last whole chunk.
 */
#include "image/png_chunks.h"

#include <cstdint>
#include <cstring>

#include "image/png_format.h"

namespace {

bool isEmptyDataChunk(const unsigned char* chunk)
{
    return bigEndian32(chunk) == 0 && std::memcmp(chunk + 4, "IDAT", 4) == 0;
}

// Calls visit(offset, chunkSize) for each whole chunk after the signature
// and returns where the run of whole chunks ends.
template <typename Visit>
std::size_t endOfWholeChunks(const unsigned char* bytes, std::size_t size, Visit visit)
{
    std::size_t at = sizeof pngSignature;
    // The caller has checked that the signature fits and each step stays within size, so this
    // unsigned subtraction cannot wrap.
    while (size - at >= 12) {
        const std::uint32_t length = bigEndian32(bytes + at);
        if (length > size - at - 12) {
            break; // runs past the end: left for the decoder to judge
        }
        const std::size_t chunkSize = 12 + static_cast<std::size_t>(length);
        visit(at, chunkSize);
        // An empty chunk at 8 puts the next at 20.
        at += chunkSize;
    }
    return at;
}

} // namespace

bool copiedWithoutEmptyPngDataChunks(const unsigned char* bytes, std::size_t size,
                               std::vector<unsigned char>& out)
{
    if (size < sizeof pngSignature || std::memcmp(bytes, pngSignature, sizeof pngSignature) != 0) {
        return false;
    }
    bool anyEmpty = false;
    endOfWholeChunks(bytes, size, [&](std::size_t at, std::size_t) {
        anyEmpty = anyEmpty || isEmptyDataChunk(bytes + at);
    });
    if (!anyEmpty) {
        return false;
    }
    out.assign(bytes, bytes + sizeof pngSignature);
    const std::size_t end = endOfWholeChunks(bytes, size, [&](std::size_t at, std::size_t chunkSize) {
        if (!isEmptyDataChunk(bytes + at)) {
            out.insert(out.end(), bytes + at, bytes + at + chunkSize);
        }
    });
    // A truncated last chunk is kept too.
    out.insert(out.end(), bytes + end, bytes + size);
    return true;
}
