#pragma once

#include <string>
#include <vector>

// Writes 8-bit RGB (channels 3) or RGBA (4) pixels, rows top first, as a
// PNG: every row unfiltered and the whole compressed by zlib at its best
// level, which for these drawn images makes files less than half the size
// stb's writer makes. True when the file was written.
bool writePngFile(const std::string& path, int width, int height, int channels,
                  const std::vector<unsigned char>& pixels);
