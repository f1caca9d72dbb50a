#pragma once

#include <cstddef>
#include <vector>

// A PNG's image data inflated once, by zlib, before the decoder sees it:
// the decoder is handed the same PNG with that data stored (deflate's
// blocks of raw bytes), which it copies rather than inflates. Its time then
// goes on the pixels alone: a stream of empty or tiny blocks, each of which
// it would spend microseconds on, costs zlib next to nothing, and is
// refused once it holds more blocks than an honest file of its size.

struct StoredPng {
    // The data does not inflate (damaged, cut short), inflates past
    // maxInflatedBytes, or holds more blocks than honestPngBlocks allows or
    // more dynamic codes than honestPngDynamicCodes.
    bool refused = false;
    // The PNG, every chunk the decoder reads as it was but the image data:
    // its IDAT chunks become one, in the first one's place, holding the
    // same zlib header (none for an iPhone's CgBI file) and the inflated
    // bytes in stored blocks. Neither the data's checksum nor that chunk's
    // CRC is written, and the ancillary chunks the decoder skips are left
    // out: it reads none of them.
    std::vector<unsigned char> bytes;
};

// The PNG of size bytes with its data stored; headerless for a CgBI file,
// whose data is raw deflate.
StoredPng pngWithStoredData(const unsigned char* bytes, std::size_t size, unsigned width, unsigned height,
                            bool headerless, std::size_t maxInflatedBytes);

// The most deflate blocks an honest encoder writes for a width x height
// image: zlib at its smallest memory level ends a block every 127 symbols,
// so at most one for each 128 bytes of the costliest image data (16-bit
// RGBA, interlaced); an encoder that flushes after every row adds two a
// row (interlaced, the most rows); and 32 more for the smallest images.
unsigned long long honestPngBlocks(unsigned width, unsigned height);
// Of those, the most that carry a dynamic code, for each of which zlib
// builds its tables: at memory levels from 4 up zlib ends a block no sooner
// than every 1023 symbols, and at lower ones so small a block's own code
// costs more than the fixed one; so one for each 1024 bytes of the
// costliest data, two a row and 32 more, as above.
unsigned long long honestPngDynamicCodes(unsigned width, unsigned height);
