#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Files of the kinds that cost a decoder more than their size suggests, made
// to order for the tests, the fuzzer and the benchmark: floods of tiny
// segments and chunks, long scan scripts, 16-bit and interlaced PNGs, data
// past the image.

// A JPEG marker segment: the marker, its length, the payload.
std::string jpegSegment(unsigned char marker, const std::string& payload);
// The JPEG with count segments of marker (a comment, 0xfe, or an
// application's, 0xe0 to 0xef), of payload bytes each, after its
// start-of-image marker.
std::string jpegWithSegmentFlood(const std::string& jpeg, std::size_t count, unsigned char marker,
                                 std::size_t payload);
// The PNG with count empty chunks of type ("tEXt", "IDAT"...) after its
// header chunk.
std::string pngWithChunkFlood(const std::string& png, std::size_t count, const std::string& type);
// The PNG with its image data cut into IDAT chunks of chunkBytes each.
std::string pngWithDataInChunksOf(const std::string& png, std::size_t chunkBytes);

// One scan of a progressive JPEG: its components (0 for all of them at
// once), its band and its bits of successive approximation.
struct ProgressiveScan {
    int component = 0; // 1 to 3, or 0 for all
    int spectralStart = 0;
    int spectralEnd = 0;
    int successiveHigh = 0;
    int successiveLow = 0;
};

// A progressive JPEG of width x height pixels, grey (1 component) or YCbCr
// at 4:2:0 (3), with these scans, each of which decodes: its Huffman tables
// hold one code each and its data is all zero bits, so every DC difference
// is zero and every AC band ends at once. It decodes to mid grey.
// A grey image's one component may be given other sampling factors
// (horizontal << 4 | vertical), as some encoders write them.
std::string progressiveJpeg(unsigned width, unsigned height, int components,
                            const std::vector<ProgressiveScan>& scans, unsigned char greySampling = 0x11);
// libjpeg's default script for a grey image: a DC scan, two AC scans at low
// precision, and the refinements, 191 coefficient visits a block.
std::vector<ProgressiveScan> defaultGreyScript();

// The inflated size of a PNG's image data: a filter byte and the packed
// samples of each row, of each of the seven passes when interlaced.
std::size_t pngDataBytes(unsigned width, unsigned height, int bitDepth, int colourType, bool interlaced);
// A PNG of zeros (colour type 0, 2, 4 or 6), its data exactly what its
// header states and then past zero bytes more, compressed as it is made.
std::string pngOfZeros(unsigned width, unsigned height, int bitDepth, int colourType, bool interlaced,
                       std::size_t past = 0);

// DEFLATE's bits, written as the format packs them: fields from the lowest
// bit up, Huffman codes from their highest bit.
struct BitWriter {
    std::string bytes;
    int used = 8;
    void bit(unsigned b);
    void field(unsigned value, int count);
    void code(unsigned value, int count);
};

// The empty deflate blocks a stream can be padded with: of the fixed code
// (10 bits), stored (5 bytes), or of a dynamic code of the fewest
// symbols (a table built for each, about 12 bytes).
enum class EmptyBlock { fixed, stored, dynamic };
// zlib data of count empty blocks of that kind, then raw in stored blocks,
// the last one final.
std::string zlibWithEmptyBlocks(std::size_t count, EmptyBlock kind, const std::string& raw);
// zlib data of raw in stored blocks, then count empty blocks of that kind,
// then a final empty block of the fixed code: count + 1 blocks after the
// data's.
std::string zlibWithEmptyBlocksAfter(const std::string& raw, std::size_t count, EmptyBlock kind);
// zlib's compression of raw as an encoder that flushes after each row
// writes it (libpng's png_set_flush(1)): rows of rowBytes, each followed by
// a flush of that kind (Z_NO_FLUSH for none), at that memory level,
// compression level and strategy.
std::string zlibFlushedEveryRow(const std::string& raw, std::size_t rowBytes, int flush, int memoryLevel = 8,
                                int level = 6, int strategy = 0);
// An image's data as a PNG holds it before compression: each row (of each
// of Adam7's passes, when interlaced) its filter byte 0, then what
// pixel(x, y, out) appends for each of its pixels.
std::string pngScanlines(unsigned width, unsigned height, bool interlaced,
                         const std::function<void(unsigned x, unsigned y, std::string& out)>& pixel);
// The same layout of noise, as badly as data compresses: each row's filter
// byte 0, then random samples of 8 or 16 bits; the bytes past the image
// random too.
std::string pngOfNoise(unsigned width, unsigned height, int bitDepth, int colourType, bool interlaced,
                       std::size_t past = 0);
