#pragma once

#include <cstddef>

// What a PNG's first chunks say: its size and its data's layout, from the
// header chunk that comes first (or second, after an iPhone's CgBI chunk).
struct PngLayout {
    bool isPng = false;     // the file starts with the PNG signature
    bool headerSeen = false; // and its size; 0 x 0 without one
    unsigned width = 0;
    unsigned height = 0;
    // The header's other fields that size the data: as given, unchecked.
    unsigned bitDepth = 0;
    unsigned colourType = 0;
    bool interlaced = false;
};

// Reads the layout, walking the chunks up to the first IDAT chunk that holds
// data. On the way, each empty IDAT chunk is renamed "idAt", an ancillary
// chunk the decoder skips: an empty IDAT chunk is legal PNG, but when one
// comes before any data the decoder copies its zero bytes to a buffer it has
// not allocated yet, which is undefined behaviour. The decoder checks no
// CRCs, and no other byte changes.
PngLayout readPngLayout(unsigned char* bytes, std::size_t size);
