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
// The same PNG with its IDAT data laid out anew: one character per chunk,
// 'e' an empty IDAT chunk and 'd' a share of the data ("ed", "dedd"...).
std::string withDataChunks(const std::string& png, const std::string& layout);
// A valid 1x1 GIF.
std::string tinyGif();

// A deterministic pattern of width x height pixels with the given channels.
std::vector<unsigned char> patternPixels(int width, int height, int channels);
