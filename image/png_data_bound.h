#pragma once

#include <cstddef>

// The decoder inflates all of a PNG's image data before it looks at how
// much the header says there should be, so a few kilobytes that inflate to
// gigabytes cost gigabytes. Whether the image data, inflated, comes to no
// more than the header implies (height rows of one filter byte and the
// packed samples, summed over the seven passes of an interlaced image), and
// inflates without fault. Inflates only to count: no output is kept, so it
// needs no memory beyond its own few tables. Files that are not PNGs, and
// PNGs without a header or data, pass: the decoder refuses those itself.
bool pngDataFitsHeader(const unsigned char* bytes, std::size_t size);

// What the header implies: the inflated size of the image data for an
// image of this size, bit depth and colour type, interlaced (Adam7) or not.
unsigned long long pngInflatedSize(unsigned width, unsigned height, int bitDepth, int colourType,
                                   bool interlaced);
