/*
 * Builds a whole PNG in memory and writes it to disk in one call. The pixel rows gain a filter
 * byte each, are compressed as one zlib stream, and are then wrapped in chunks behind the
 * signature. The path is opened only after compression has succeeded, so a failure before that
 * leaves an existing file as it was.
 */
#include "tools/png_file.h"

#include <cstdint>
#include <cstdio>

#include <zlib.h>

namespace {

void appendBigEndian32(std::vector<unsigned char>& out, std::uint32_t value)
{
    // Most significant byte first, as PNG requires: 512 becomes 00 00 02 00.
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<unsigned char>(value >> shift));
    }
}

// One chunk: its length, its type and body, and the CRC of those two.
void appendChunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& body)
{
    appendBigEndian32(out, static_cast<std::uint32_t>(body.size()));
    // The CRC covers type and body but not the length, so its start is marked after the length is
    // appended.
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt));
    appendBigEndian32(out, static_cast<std::uint32_t>(crc));
}

} // namespace

bool writePngFile(const std::string& path, int width, int height, int channels,
                  const std::vector<unsigned char>& pixels)
{
    // The caller's pixels must hold stride * height bytes. At 512 RGBA pixels the stride is 2048,
    // and each stored row takes 2049 with its filter byte.
    const std::size_t stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    std::vector<unsigned char> rows;
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        rows.push_back(0); // filter type None
        const unsigned char* row = pixels.data() + y * stride;
        rows.insert(rows.end(), row, row + stride);
    }
    // compressBound gives the worst case; compress2 then overwrites compressedSize with the real
    // length, to which the buffer is cut.
    uLongf compressedSize = compressBound(static_cast<uLong>(rows.size()));
    std::vector<unsigned char> compressed(compressedSize);
    if (compress2(compressed.data(), &compressedSize, rows.data(), static_cast<uLong>(rows.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        return false;
    }
    compressed.resize(compressedSize);

    std::vector<unsigned char> header;
    appendBigEndian32(header, static_cast<std::uint32_t>(width));
    appendBigEndian32(header, static_cast<std::uint32_t>(height));
    // 6 means RGBA and 2 means RGB; every count but 4 is labelled RGB, so channels must be 3 or 4.
    const unsigned char colourType = channels == 4 ? 6 : 2;
    header.insert(header.end(), {8, colourType, 0, 0, 0}); // depth, colour, deflate, filters, no interlace

    std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    appendChunk(file, "IHDR", header);
    appendChunk(file, "IDAT", compressed);
    appendChunk(file, "IEND", {});
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        return false;
    }
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // fclose flushes what is still buffered and can fail by itself, so it counts too; it comes
    // first so that the file is closed even after a short write.
    return std::fclose(out) == 0 && written;
}
