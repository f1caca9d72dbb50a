/*
 * Makes and alters image files in memory, from ordinary ones to ones whose header and data
 * disagree. PNG chunks are written through putChunk, which supplies length and checksum, so even a
 * PNG with odd contents has well-formed chunks. JPEG edits locate a segment with findSegment and
 * then patch or cut a copy of the bytes. Ordinary PNG, JPEG and BMP files come from stb's writers,
 * which hand their output to appendToString. Compressed data comes from zlib, or from zlibStored
 * where no compression is wanted.
 */
#include "support/image_files.h"

#include <algorithm>
#include <cstdint>

#include <stb/stb_image_write.h>
#include <stdexcept>
#include <zlib.h>

namespace {

std::uint32_t crc32(const std::string& bytes)
{
    std::uint32_t crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the
        // polynomial is applied only when the bit shifted out is 1. An empty IEND chunk comes to
        // 0xae426082.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBigEndian(std::string& out, std::uint32_t value)
{
    // Most significant byte first, as PNG stores its integers: 258 becomes 00 00 01 02.
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xff);
}

void putLittleEndian(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

void putChunk(std::string& png, const std::string& type, const std::string& data)
{
    // The length covers the data alone, while the checksum covers type and data but not the
    // length.
    putBigEndian(png, static_cast<std::uint32_t>(data.size()));
    const std::string body = type + data;
    png += body;
    putBigEndian(png, crc32(body));
}

// zlib with stored (uncompressed) blocks.
std::string zlibStored(const std::string& data)
{
    // The two-byte zlib header. Read as one big-endian number it must be a multiple of 31, and
    // 0x7801 is 31 * 991.
    std::string out = "\x78\x01";
    size_t offset = 0;
    // The body runs at least once, so empty data still gets the final block that a DEFLATE stream
    // must end with.
    do {
        // A stored block has a 16-bit length: 70000 bytes become blocks of 65535 and 4465, and
        // only the second is marked last.
        const size_t length = std::min<size_t>(65535, data.size() - offset);
        const bool last = offset + length == data.size();
        out += static_cast<char>(last ? 1 : 0);
        putLittleEndian(out, static_cast<std::uint32_t>(length), 2);
        // The length is followed by its complement, which a decoder compares with it.
        putLittleEndian(out, static_cast<std::uint32_t>(~length & 0xffff), 2);
        out.append(data, offset, length);
        offset += length;
    } while (offset < data.size());
    // Adler-32 of the uncompressed data, which ends a zlib stream. It is big-endian, unlike the
    // block lengths. The single byte 97 gives a = 98 and b = 98, stored as 00 62 00 62.
    std::uint32_t a = 1, b = 0;
    for (const char c : data) {
        a = (a + static_cast<unsigned char>(c)) % 65521;
        b = (b + a) % 65521;
    }
    putBigEndian(out, (b << 16) | a);
    return out;
}

void appendToString(void* context, void* data, int size)
{
    // Appends because stb may deliver one file in several calls.
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

} // namespace

std::string encodePng(unsigned width, unsigned height, int bitDepth, int colourType,
                      const std::vector<unsigned char>& rows, const std::vector<unsigned char>& palette)
{
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    putBigEndian(header, width);
    putBigEndian(header, height);
    header += static_cast<char>(bitDepth);
    header += static_cast<char>(colourType);
    header += std::string(3, '\0'); // deflate, adaptive filtering, no interlace
    putChunk(png, "IHDR", header);
    // The palette has to come before the image data that uses it.
    if (!palette.empty()) {
        putChunk(png, "PLTE", std::string(palette.begin(), palette.end()));
    }
    std::string scanlines;
    // The row size follows from rows and height, not from width: 12 bytes at height 3 make rows of
    // 4. Bytes left over by the division are not written. If the claimed height exceeds the number
    // of bytes, stride is 0 and the IDAT holds an empty zlib stream, so a huge claim costs no
    // memory here.
    const size_t stride = height == 0 ? 0 : rows.size() / height;
    for (size_t y = 0; y < height && stride > 0; ++y) {
        scanlines += '\0'; // filter type None
        scanlines.append(reinterpret_cast<const char*>(rows.data()) + y * stride, stride);
    }
    putChunk(png, "IDAT", zlibStored(scanlines));
    putChunk(png, "IEND", "");
    return png;
}

std::string pngWithData(unsigned width, unsigned height, int bitDepth, int colourType, bool interlaced,
                        const std::string& data)
{
    // The data goes in as given and is not checked against the header, though its chunk checksum
    // is correct.
    return pngOfChunks({{"IHDR", pngHeader(width, height, bitDepth, colourType, interlaced)},
                        {"IDAT", data},
                        {"IEND", ""}});
}

std::string zlibCompressed(const std::string& raw, int level, int strategy, bool rawDeflate)
{
    z_stream stream{};
    // Negative window bits tell zlib to leave out its header and checksum; 15 is a 32 KiB window
    // either way.
    if (deflateInit2(&stream, level, Z_DEFLATED, rawDeflate ? -15 : 15, 9, strategy) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    // deflateBound covers the worst case for one deflate call with Z_FINISH, so anything but
    // Z_STREAM_END below is an error. The string is cut to the real size afterwards.
    std::string out(deflateBound(&stream, static_cast<uLong>(raw.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    stream.avail_in = static_cast<uInt>(raw.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) {
        throw std::runtime_error("deflate did not finish");
    }
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string zlibCodedThenStored(const std::string& raw)
{
    z_stream stream{};
    if (deflateInit(&stream, 6) != Z_OK) {
        throw std::runtime_error("deflateInit failed");
    }
    // The bound is for a single run with unchanged settings. Changing level midway adds block
    // overhead, hence the extra room.
    std::string out(deflateBound(&stream, static_cast<uLong>(raw.size())) + 1024, '\0');
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    // An odd size leaves the larger part to be stored: 5 bytes split into 2 and 3.
    const size_t half = raw.size() / 2;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    stream.avail_in = static_cast<uInt>(half);
    deflate(&stream, Z_NO_FLUSH);
    // Switching to level 0 ends the coded block; what follows is stored.
    deflateParams(&stream, 0, Z_DEFAULT_STRATEGY);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()) + half);
    stream.avail_in = static_cast<uInt>(raw.size() - half);
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) {
        throw std::runtime_error("deflate did not finish");
    }
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string pngHeader(unsigned width, unsigned height, int bitDepth, int colourType, bool interlaced)
{
    std::string header;
    putBigEndian(header, width);
    putBigEndian(header, height);
    header += static_cast<char>(bitDepth);
    header += static_cast<char>(colourType);
    // Compression method and filter method, for which PNG defines only 0.
    header += std::string(2, '\0');
    header += static_cast<char>(interlaced ? 1 : 0);
    return header;
}

std::string pngOfChunks(const std::vector<std::pair<std::string, std::string>>& chunks)
{
    std::string png = "\x89PNG\r\n\x1a\n";
    // Chunks are written in the order given, with nothing added or checked, so a caller can leave
    // out IEND or repeat IHDR.
    for (const auto& [type, data] : chunks) {
        putChunk(png, type, data);
    }
    return png;
}

namespace {

// Where the first segment with this marker starts (its 0xff), or npos.
size_t findSegment(const std::string& jpeg, unsigned char marker)
{
    // Starts past the start-of-image marker, which has no length field.
    size_t at = 2;
    // Four bytes are needed for a marker and its length. The walk suits the segments up to the
    // first scan header, since the coded data behind it has no length to step over.
    while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xff) {
        if (static_cast<unsigned char>(jpeg[at + 1]) == marker) {
            return at;
        }
        const size_t length = (static_cast<size_t>(static_cast<unsigned char>(jpeg[at + 2])) << 8) |
                              static_cast<unsigned char>(jpeg[at + 3]);
        // The stored length includes its own two bytes, so only the marker's two are added.
        at += 2 + length;
    }
    return std::string::npos;
}

} // namespace

std::string withFrameSize(const std::string& jpeg, unsigned width, unsigned height)
{
    // Tries the baseline frame marker first, then the progressive one.
    size_t frame = findSegment(jpeg, 0xc0);
    if (frame == std::string::npos) frame = findSegment(jpeg, 0xc2);
    if (frame == std::string::npos) throw std::runtime_error("no frame header");
    std::string out = jpeg;
    // Height follows the marker (2 bytes), the length (2) and the precision (1), with width after
    // it. A height of 600 is written 02 58. Each field is 16 bits, so larger values lose their
    // upper bits.
    out[frame + 5] = static_cast<char>(height >> 8);
    out[frame + 6] = static_cast<char>(height & 0xff);
    out[frame + 7] = static_cast<char>(width >> 8);
    out[frame + 8] = static_cast<char>(width & 0xff);
    return out;
}

std::string cutIntoFirstScan(const std::string& jpeg, size_t keep)
{
    const size_t scan = findSegment(jpeg, 0xda);
    if (scan == std::string::npos) throw std::runtime_error("no scan");
    const size_t length = (static_cast<size_t>(static_cast<unsigned char>(jpeg[scan + 2])) << 8) |
                          static_cast<unsigned char>(jpeg[scan + 3]);
    // The coded data starts right behind the scan header, at scan + 2 + length. If keep reaches
    // past the end of the file, substr stops there and the end marker is simply added after the
    // whole file.
    return jpeg.substr(0, scan + 2 + length + keep) + "\xff\xd9";
}

std::string withDataChunks(const std::string& png, const std::string& layout)
{
    // Chunks: length, type, data, CRC; the signature is 8 bytes.
    std::string before = png.substr(0, 8), data, after;
    for (size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = (static_cast<std::uint32_t>(static_cast<unsigned char>(png[at])) << 24) |
                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + 1])) << 16) |
                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + 2])) << 8) |
                                     static_cast<unsigned char>(png[at + 3]);
        const std::string type = png.substr(at + 4, 4);
        if (type == "IDAT") {
            data += png.substr(at + 8, length);
        } else {
            (data.empty() ? before : after) += png.substr(at, 12 + length);
        }
        // Chunks other than IDAT are copied whole, with their old checksums, and sorted by whether
        // any image data has been seen yet.
        at += 12 + length;
    }
    const size_t parts = static_cast<size_t>(std::count(layout.begin(), layout.end(), 'd'));
    std::string out = before;
    size_t given = 0, part = 0;
    for (const char c : layout) {
        // The last 'd' takes what the division leaves: 10 bytes laid out as "dedd" give chunks of
        // 3, 0, 3 and 4. Without a 'd' the division is never reached and the data is dropped.
        const size_t share = c == 'd' ? (++part == parts ? data.size() - given : data.size() / parts) : 0;
        putChunk(out, "IDAT", data.substr(given, share));
        given += share;
    }
    return out + after;
}

std::string writePng(int width, int height, int channels, const std::vector<unsigned char>& pixels)
{
    std::string out;
    // The last argument is the distance between rows in bytes, so pixels must be packed without
    // padding.
    stbi_write_png_to_func(appendToString, &out, width, height, channels, pixels.data(), width * channels);
    return out;
}

std::string writeJpeg(int width, int height, int channels, const std::vector<unsigned char>& pixels)
{
    std::string out;
    // Quality 95 is still lossy, so decoded pixels can differ slightly from those given.
    stbi_write_jpg_to_func(appendToString, &out, width, height, channels, pixels.data(), 95);
    return out;
}

std::string writeBmp(int width, int height, const std::vector<unsigned char>& rgb)
{
    std::string out;
    stbi_write_bmp_to_func(appendToString, &out, width, height, 3, rgb.data());
    return out;
}

std::string tinyGif()
{
    const unsigned char bytes[] = {
        'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xff, 0xff, 0xff, 0, 0, 0,
        0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3b};
    // The size is passed because the bytes include zeros, at which a plain C string would end.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

std::vector<unsigned char> patternPixels(int width, int height, int channels)
{
    // Rows run from y = 0, with the channels of a pixel side by side. At x = 1, y = 2, c = 1 the
    // value is 7 + 26 + 71 = 104; sums of 256 and more wrap round.
    std::vector<unsigned char> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                pixels.push_back(static_cast<unsigned char>((x * 7 + y * 13 + c * 71) % 256));
    return pixels;
}
