#include "image/png_chunks.h"

#include <cstdint>
#include <cstring>

namespace {

const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::uint32_t bigEndian32(const unsigned char* p)
{
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

bool isEmptyDataChunk(const unsigned char* chunk)
{
    return bigEndian32(chunk) == 0 && std::memcmp(chunk + 4, "IDAT", 4) == 0;
}

// Calls visit(offset, chunkSize) for each whole chunk after the signature
// and returns where the run of whole chunks ends.
template <typename Visit>
std::size_t endOfWholeChunks(const unsigned char* bytes, std::size_t size, Visit visit)
{
    std::size_t at = sizeof signature;
    while (size - at >= 12) {
        const std::uint32_t length = bigEndian32(bytes + at);
        if (length > size - at - 12) {
            break; // runs past the end: left for the decoder to judge
        }
        const std::size_t chunkSize = 12 + static_cast<std::size_t>(length);
        visit(at, chunkSize);
        at += chunkSize;
    }
    return at;
}

} // namespace

bool copiedWithoutEmptyPngDataChunks(const unsigned char* bytes, std::size_t size,
                               std::vector<unsigned char>& out)
{
    if (size < sizeof signature || std::memcmp(bytes, signature, sizeof signature) != 0) {
        return false;
    }
    bool anyEmpty = false;
    endOfWholeChunks(bytes, size, [&](std::size_t at, std::size_t) {
        anyEmpty = anyEmpty || isEmptyDataChunk(bytes + at);
    });
    if (!anyEmpty) {
        return false;
    }
    out.assign(bytes, bytes + sizeof signature);
    const std::size_t end = endOfWholeChunks(bytes, size, [&](std::size_t at, std::size_t chunkSize) {
        if (!isEmptyDataChunk(bytes + at)) {
            out.insert(out.end(), bytes + at, bytes + at + chunkSize);
        }
    });
    out.insert(out.end(), bytes + end, bytes + size);
    return true;
}
