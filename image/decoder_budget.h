#pragma once

#include <cstddef>

enum class ImageFormat { jpeg, png };

// The most the decoder may hold at once while it decodes an image of width x
// height pixels to channels channels per pixel from a file of fileBytes:
// what the costliest honest file of that format and size needs, a quarter
// more, and 1 MiB for the decoder's own tables and for small images.
//
// PNG, at its costliest a 16-bit RGBA image, interlaced: the inflated data
// is a little more than height rows of a filter byte and 8 bytes a pixel
// (its passes' rows), held in a buffer of that size, which doubles for data
// past the image (png_inflate.h), and stb alone doubles for the passes'
// extra rows too; the decoder then holds the whole image (8 bytes a pixel)
// and its largest pass (half the rows), or the image and its conversion to
// the channels asked for. While it gathers the compressed data it holds up
// to twice the file, as it doubles that buffer too:
//     2 fileBytes + 2 height (8 width + 1) + 12 width height
// Data past the image thereby loads while the buffer and its doubling fit;
// more than that is refused.
//
// JPEG, at its costliest a progressive file of four components, each at
// every pixel: a byte of samples and two of coefficients for each, over the
// image padded to whole units of 32 x 32 pixels (the largest the format
// lays out), and the decoded image:
//     12 paddedWidth paddedHeight + channels width height
//
// Past what a size_t holds, the budget is the largest one.
std::size_t decoderBudgetBytes(ImageFormat format, unsigned width, unsigned height, int channels,
                               std::size_t fileBytes);
