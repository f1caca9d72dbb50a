#include "image/png_inflate.h"

#include <climits>
#include <cstring>

#include "image/decoder_memory.h"
#include "image/stb_own_inflate.h"

namespace {

// The PNG being decoded, if any.
struct PngInflate {
    bool sizeKnown = false;
    PngDataSize size;
};

PngInflate current;

} // namespace

PngDataSize pngDataSize(unsigned width, unsigned height, unsigned bitDepth, unsigned colourType, bool interlaced)
{
    unsigned long long samples = 0;
    switch (colourType) {
    case 0: samples = 1; break;
    case 2: samples = 3; break;
    case 3: samples = 1; break;
    case 4: samples = 2; break;
    case 6: samples = 4; break;
    default: return PngDataSize{};
    }
    // Adam7's passes: first column and row, and the steps between them.
    constexpr unsigned passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    constexpr unsigned whole[1][4] = {{0, 0, 1, 1}};
    PngDataSize size;
    const unsigned count = interlaced ? 7 : 1;
    for (unsigned pass = 0; pass < count; ++pass) {
        const unsigned* p = interlaced ? passes[pass] : whole[0];
        const unsigned long long columns = width > p[0] ? (width - p[0] + p[2] - 1ull) / p[2] : 0;
        const unsigned long long rows = height > p[1] ? (height - p[1] + p[3] - 1ull) / p[3] : 0;
        if (columns > 0 && rows > 0) {
            size.rows += rows;
            size.bytes += rows * (1 + (columns * samples * bitDepth + 7) / 8);
        }
    }
    return size;
}

unsigned long long honestPngBlocks(unsigned long long inflatedBytes, unsigned long long rows)
{
    return inflatedBytes / 127 + 2 * rows + 1;
}

unsigned long long mostDeflateBlocks(unsigned long long compressedBytes)
{
    return compressedBytes * 8 / 10;
}

void startPngInflate(const PngDataSize& size)
{
    current.sizeKnown = true;
    current.size = size;
}

void endPngInflate()
{
    current = PngInflate{};
}

PngDataSize pngDataBeingInflated(int initialSize)
{
    return current.sizeKnown ? current.size : PngDataSize{static_cast<unsigned>(initialSize), 0};
}

// The decoder's own inflate of the data. It fails when the data ends with
// less than 16 bits after its last code, as a stream does that ends with
// its final block (an iPhone's CgBI file; a PNG without the checksum): it
// is handed a copy with four zero bytes after it, where the checksum goes.
char* pngDataInflatedByTheDecoder(const char* buffer, int len, int initialSize, int* outlen, int parseHeader)
{
    constexpr int checksumBytes = 4;
    const PngDataSize size = pngDataBeingInflated(initialSize);
    if (len < 0 || initialSize < 0 || len > INT_MAX - checksumBytes || size.bytes > UINT_MAX) {
        return nullptr; // past what the decoder counts, as its own inflater refuses it
    }
    // Room for the data, as the header gives it.
    const int room = size.bytes <= INT_MAX ? static_cast<int>(size.bytes) : initialSize;
    const auto length = static_cast<std::size_t>(len);
    auto* padded = static_cast<char*>(allocateForDecoder(length + checksumBytes));
    if (padded == nullptr) {
        return nullptr;
    }
    std::memcpy(padded, buffer, length); // zeroed after it
    char* inflated = stbOwnInflate(padded, len + checksumBytes, room, outlen, parseHeader);
    releaseForDecoder(padded);
    return inflated;
}

