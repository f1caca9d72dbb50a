#pragma once

#include <string>
#include <vector>

// Image files made in memory, byte for byte, for the decoder's table of cases.

// A PNG with the given header fields; rows are the raw scanlines without the
// filter byte. A palette goes in a PLTE chunk. The header may claim any size.
std::string encodePng(unsigned width, unsigned height, int bitDepth, int colourType,
                      const std::vector<unsigned char>& rows,
                      const std::vector<unsigned char>& palette = {});
std::string encodeJpeg(int width, int height, int channels, const std::vector<unsigned char>& pixels);
// An uncompressed 24-bit BMP.
std::string encodeBmp(int width, int height, const std::vector<unsigned char>& rgb);
// A valid 1x1 GIF.
std::string tinyGif();

// A deterministic pattern of width x height pixels with the given channels.
std::vector<unsigned char> patternPixels(int width, int height, int channels);
