#pragma once

#include <cstddef>

// A PNG's image data is inflated in one place, the decoder's own entry for
// it (stbi_zlib_decode_malloc_guesssize_headerflag, which the platform
// defines: png_zlib_inflate.cpp on the desktop), and nowhere else: by the
// decoder's own inflater where the data is too short to hold more deflate
// blocks than an honest file has, and by zlib, counting the blocks as it
// goes, where it is not. Either way it is inflated once, into memory sized
// from the header and counted against the decoder's budget. The decoder
// rebuilds its Huffman tables for every block, about a microsecond each: a
// stream of empty blocks of 10 bits each would cost it seconds a megabyte.

// What a PNG's header says its data inflates to.
struct PngDataSize {
    // A filter byte and the packed samples of each row, of each of the
    // seven passes when interlaced.
    unsigned long long bytes = 0;
    // The rows, of each pass when interlaced.
    unsigned long long rows = 0;
};

// bitDepth 1 to 16 and colourType 0, 2, 3, 4 or 6, as the header gives
// them; zero bytes for any other pair.
PngDataSize pngDataSize(unsigned width, unsigned height, unsigned bitDepth, unsigned colourType,
                        bool interlaced);

// The most deflate blocks an honest encoder ends by the time it has
// written inflatedBytes of an image of that many rows. zlib ends a block
// when its buffer of symbols is full, at its smallest memory level after
// 127 symbols, each at least a byte; and, flushing after every row (as
// libpng's png_set_flush(1) has it), ends the row's last block and writes
// an empty one. An empty final block may follow the last flush:
//     floor(inflatedBytes / 127) + 2 rows + 1
unsigned long long honestPngBlocks(unsigned long long inflatedBytes, unsigned long long rows);

// The most blocks that compressedBytes of deflate data can hold: a block is
// at least 10 bits (an empty one of the fixed code).
unsigned long long mostDeflateBlocks(unsigned long long compressedBytes);

// The data of the PNG about to be decoded, for its inflate; until
// endPngInflate. One decode at a time, like the decoder's budget. With
// none set, the decoder's own guess stands for the size, and no row has
// a flush.
void startPngInflate(const PngDataSize& size);
void endPngInflate();

// For the platform's entry: the size of the data being inflated, given the
// decoder's guess.
PngDataSize pngDataBeingInflated(int initialSize);
// The decoder's own inflate of the data, into room for its size; the
// entry's arguments, and its answer.
char* pngDataInflatedByTheDecoder(const char* buffer, int len, int initialSize, int* outlen, int parseHeader);
