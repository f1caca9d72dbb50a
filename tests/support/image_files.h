#pragma once

#include <string>
#include <vector>

// Image files made in memory, byte for byte, for the decoder's table of cases.

// An ordinary 8-bit PNG of 1 to 4 channels (grey, grey and alpha, RGB, RGBA),
// as an encoder writes it.
std::string writePng(int width, int height, int channels, const std::vector<unsigned char>& pixels);
// A PNG with exactly the given header fields, for what an encoder would not
// write: palettes, 16-bit samples, claims the data does not bear out. rows are the raw scanlines without the
// filter byte. A palette goes in a PLTE chunk. The header may claim any size.
std::string encodePng(unsigned width, unsigned height, int bitDepth, int colourType,
                      const std::vector<unsigned char>& rows,
                      const std::vector<unsigned char>& palette = {});
std::string writeJpeg(int width, int height, int channels, const std::vector<unsigned char>& pixels);
std::string writeBmp(int width, int height, const std::vector<unsigned char>& rgb);
// The same PNG with its IDAT data laid out anew: one character per chunk,
// 'e' an empty IDAT chunk and 'd' a share of the data ("ed", "dedd"...).
std::string withDataChunks(const std::string& png, const std::string& layout);
// A PNG of the given header whose IDAT holds exactly the given bytes (zlib
// data, or anything else).
std::string pngWithData(unsigned width, unsigned height, int bitDepth, int colourType, bool interlaced,
                        const std::string& data);
// zlib's own compression of raw, at a level and with a strategy; with
// rawDeflate, DEFLATE data without zlib's header and checksum.
std::string zlibCompressed(const std::string& raw, int level, int strategy, bool rawDeflate = false);
// zlib's compression of raw, its first half at level 6 and the rest stored:
// coded blocks, then stored ones.
std::string zlibCodedThenStored(const std::string& raw);
// A PNG of the given chunks after the signature: type and data each.
std::string pngOfChunks(const std::vector<std::pair<std::string, std::string>>& chunks);
// The 13 bytes of a PNG header.
std::string pngHeader(unsigned width, unsigned height, int bitDepth, int colourType, bool interlaced);
// The JPEG with the frame header's height and width changed.
std::string withFrameSize(const std::string& jpeg, unsigned width, unsigned height);
// The JPEG cut keep bytes into its first scan's data, and ended there.
std::string cutIntoFirstScan(const std::string& jpeg, size_t keep);
// A valid 1x1 GIF.
std::string tinyGif();

// A deterministic pattern of width x height pixels with the given channels.
std::vector<unsigned char> patternPixels(int width, int height, int channels);
