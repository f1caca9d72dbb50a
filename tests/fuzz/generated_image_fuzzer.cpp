// libFuzzer target whose inputs are recipes, not files: a few bytes choose a
// kind of costly file and its sizes, and a generator makes it, of up to
// tens of megabytes: floods of segments and chunks, long scan scripts,
// 16-bit and interlaced PNGs with data past the image, streams of empty
// deflate blocks (fixed, stored, dynamic) and PNGs flushed after every row. Each is decoded as
// both textures are; the memory and time limits of run_fuzzer.sh hold it
// to what an honest file of its size costs. Sides stop at 8192 (4096 for
// the JPEGs' scripts), where the largest honest decode takes about 1.2 GB.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include <zlib.h>

#include "decode_as_textures.h"
#include "support/hostile_images.h"
#include "support/image_files.h"

namespace {

constexpr std::size_t largestFile = 64u << 20;

// The recipe's bytes, read in order; zeros once it runs out.
struct Recipe {
    const std::uint8_t* bytes;
    std::size_t size;
    std::size_t at = 0;

    unsigned byte() { return at < size ? bytes[at++] : 0; }
    unsigned number16() { return byte() | byte() << 8; }
    unsigned number24() { return number16() | byte() << 16; }
};

std::string fileOf(const char* relativePath)
{
    std::ifstream in(std::string(KESTROVALIM_SOURCE_DIR) + "/" + relativePath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string generated(Recipe& recipe)
{
    static const std::string jpeg = fileOf("resources/image_icon1.jpg");
    static const std::string png = fileOf("resources/image_icon2_w_transparency.png");
    switch (recipe.byte() % 6) {
    case 0: { // a flood of segments
        const unsigned kind = recipe.byte();
        const unsigned char marker = kind % 2 == 0 ? 0xfe : static_cast<unsigned char>(0xe0 + kind / 2 % 16);
        const std::size_t payload = recipe.byte();
        const std::size_t count = std::min<std::size_t>(recipe.number24() * 4u, largestFile / (payload + 4));
        return jpegWithSegmentFlood(jpeg, count, marker, payload);
    }
    case 1: { // a flood of chunks
        const unsigned kind = recipe.byte() % 3;
        const std::size_t count = std::min<std::size_t>(recipe.number24(), largestFile / 12);
        if (kind == 0) return pngWithChunkFlood(png, count, "tEXt");
        if (kind == 1) return pngWithChunkFlood(png, count, "IDAT");
        return pngWithDataInChunksOf(png, 1 + recipe.byte() % 16);
    }
    case 2: { // a long scan script
        const unsigned width = 8 * (1 + recipe.number16() % 512);
        const unsigned height = 8 * (1 + recipe.number16() % 512);
        const int components = recipe.byte() % 2 == 0 ? 1 : 3;
        const std::size_t scanBytes = (std::size_t{width} / 8 + 2) * (std::size_t{height} / 8 + 2) / 4 + 32;
        const std::size_t count = std::min<std::size_t>(1 + recipe.number16() % 2000, largestFile / scanBytes);
        std::vector<ProgressiveScan> scans = {{0, 0, 0, 0, 0}};
        for (std::size_t i = 0; i < count; ++i) {
            ProgressiveScan scan;
            scan.component = static_cast<int>(recipe.byte() % (components + 1));
            scan.spectralStart = static_cast<int>(recipe.byte() % 64);
            scan.spectralEnd = scan.spectralStart + static_cast<int>(recipe.byte() % (64 - scan.spectralStart));
            const unsigned bits = recipe.byte();
            scan.successiveHigh = static_cast<int>(bits >> 4) % 14;
            scan.successiveLow = static_cast<int>(bits & 15) % 14;
            scans.push_back(scan);
        }
        return progressiveJpeg(width, height, components, scans);
    }
    case 3: { // empty deflate blocks of one kind before a small image
        const unsigned width = 1 + recipe.number16() % 8192;
        const unsigned height = 1 + recipe.byte() % 64;
        const EmptyBlock kind = std::initializer_list<EmptyBlock>{EmptyBlock::fixed, EmptyBlock::stored,
                                                                  EmptyBlock::dynamic}.begin()[recipe.byte() % 3];
        const std::size_t count = std::min<std::size_t>(recipe.number24() * 4u, largestFile / 12);
        return pngWithData(width, height, 8, 0, false,
                           zlibWithEmptyBlocks(count, kind, std::string(pngDataBytes(width, height, 8, 0, false), '\0')));
    }
    case 4: { // an image flushed after every row, as an honest streaming encoder writes it
        const unsigned width = 1 + recipe.number16() % 2048;
        const unsigned height = 1 + recipe.number16() % 2048;
        const std::string raw(pngDataBytes(width, height, 8, 6, false), '\x40');
        const int flush = recipe.byte() % 2 == 0 ? Z_SYNC_FLUSH : Z_FULL_FLUSH;
        return pngWithData(width, height, 8, 6, false,
                           zlibFlushedEveryRow(raw, 1 + 4 * std::size_t{width}, flush, 1 + recipe.byte() % 9));
    }
    default: { // 8 or 16 bits, interlaced or not, data past the image
        const unsigned width = 1 + recipe.number16() % 8192;
        const unsigned height = 1 + recipe.number16() % 8192;
        const unsigned layout = recipe.byte();
        const int bitDepth = layout % 2 == 0 ? 8 : 16;
        const int colourType = std::initializer_list<int>{0, 2, 4, 6}.begin()[layout / 2 % 4];
        const bool interlaced = layout / 8 % 2 == 1;
        const std::size_t exact = pngDataBytes(width, height, bitDepth, colourType, interlaced);
        const std::size_t past = exact / 4 * (recipe.byte() % 8) + recipe.byte();
        return pngOfZeros(width, height, bitDepth, colourType, interlaced, past);
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Recipe recipe{data, size};
    const std::string file = generated(recipe);
    decodeAsTextures(reinterpret_cast<const unsigned char*>(file.data()), file.size());
    return 0;
}
