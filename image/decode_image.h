#pragma once

#include <cstddef>
#include <memory>

// Hands decoded pixels back to the decoder that allocated them.
struct DecodedPixelsRelease {
    void operator()(unsigned char* pixels) const;
};
using DecodedPixels = std::unique_ptr<unsigned char[], DecodedPixelsRelease>;

// Pixels decoded from a JPEG or PNG held in memory: exactly the channel count
// asked for, one byte per channel, rows tightly packed. pixels is null when
// the image was refused; the record owns them and frees them once.
struct DecodedImage {
    DecodedPixels pixels;
    int width = 0;
    int height = 0;
};

// Whether the images decoded from now on come bottom row first, as GL
// takes them, rather than top row first, as files store them. A setting of
// the whole process; off until set.
void setDecodedImagesBottomRowFirst(bool bottomRowFirst);

// Reads the file's layout first and refuses, before the decoder allocates
// anything, a file that is neither JPEG nor PNG, whose width or height is
// not within 1..maxSide, or that is a JPEG whose data is too short for its
// frame or whose scans cost more work than real encoders' do. The decoder
// then holds no more memory than decoderBudgetBytes allows for the image;
// past that it refuses the image. Grey, grey-and-alpha, palette and 16-bit
// images are converted to the channel count asked for (3 or 4). May change
// bytes: see readPngLayout. Honours setDecodedImagesBottomRowFirst.
DecodedImage decodeImage(unsigned char* bytes, std::size_t size, int channels, int maxSide);
// The same, read from a file first: a regular file of at most
// maxImageFileBytes(maxSide), read without blocking. Null pixels when the
// file cannot be read or its image is refused.
DecodedImage decodeImageFile(const char* path, int channels, int maxSide);

// The largest image file worth reading: one that could still hold a
// maxSide x maxSide RGBA image stored without compression (a filter byte
// per row, a hundredth for the containers' framing, 1 MiB for metadata),
// and never more than the decoder takes (it counts bytes in an int).
std::size_t maxImageFileBytes(int maxSide);
