/*
 * Makes JPEG and PNG byte strings, either by adding to an existing file or by writing one from its
 * parameters. JPEG parts are framed by jpegSegment. PNGs are split by chunksOf, changed as a list
 * and put together again by pngOfChunks, which computes fresh lengths and checksums. The
 * zero-filled PNGs depend on pngDataBytes matching the row layout that the header declares,
 * interlaced or not.
 */
#include "support/hostile_images.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include <zlib.h>

#include "support/image_files.h"

std::string jpegSegment(unsigned char marker, const std::string& payload)
{
    // The length field counts its own two bytes but not the marker: a 64-byte payload gives 66,
    // written 00 42. Two bytes hold at most 65535, so a payload may have at most 65533 bytes.
    const std::size_t length = payload.size() + 2;
    return std::string("\xff") + static_cast<char>(marker) + static_cast<char>(length >> 8) +
           static_cast<char>(length & 0xff) + payload;
}

namespace {

std::uint32_t bigEndianAt(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    // Without the cast, a byte of 0x80 or more could be sign-extended and set all the higher bits
    // of value.
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The PNG's chunks after the signature, each as type and data.
std::vector<std::pair<std::string, std::string>> chunksOf(const std::string& png)
{
    std::vector<std::pair<std::string, std::string>> chunks;
    // Twelve bytes is the smallest chunk: length, type and checksum around no data. The checksum
    // is not kept.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = bigEndianAt(png, at);
        chunks.emplace_back(png.substr(at + 4, 4), png.substr(at + 8, length));
        at += 12 + length;
    }
    return chunks;
}

// Samples per pixel. Colour type 3, the palette, is refused along with unknown values.
int channelsOf(int colourType)
{
    switch (colourType) {
    case 0: return 1;
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: throw std::invalid_argument("colour type 0, 2, 4 or 6");
    }
}

// zlib data of count zero bytes, compressed as it goes.
std::string zlibOfZeros(std::size_t count)
{
    z_stream stream{};
    if (deflateInit(&stream, 6) != Z_OK) throw std::runtime_error("deflateInit failed");
    static const unsigned char zeros[1 << 16] = {};
    unsigned char buffer[1 << 16];
    std::string out;
    int flush = Z_NO_FLUSH;
    do {
        // Refill only once zlib has taken the whole last piece. For 100000 bytes the pieces are
        // 65536 and 34464, and the second already carries Z_FINISH. A count of 0 finishes on the
        // first pass.
        if (stream.avail_in == 0) {
            const std::size_t piece = std::min<std::size_t>(count, sizeof zeros);
            stream.next_in = const_cast<unsigned char*>(zeros);
            stream.avail_in = static_cast<uInt>(piece);
            count -= piece;
            flush = count == 0 ? Z_FINISH : Z_NO_FLUSH;
        }
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        deflate(&stream, flush);
        // Append only what this call produced. A completely full buffer can mean that more output
        // is waiting, so the loop then goes round again even after Z_FINISH.
        out.append(reinterpret_cast<char*>(buffer), sizeof buffer - stream.avail_out);
    } while (flush != Z_FINISH || stream.avail_out == 0);
    deflateEnd(&stream);
    return out;
}

} // namespace

std::string jpegWithSegmentFlood(const std::string& jpeg, std::size_t count, unsigned char marker,
                                 std::size_t payload)
{
    const std::string one = jpegSegment(marker, std::string(payload, '\x20'));
    // The first two bytes are the start-of-image marker, which has to stay in front.
    std::string out = jpeg.substr(0, 2);
    out.reserve(jpeg.size() + count * one.size());
    for (std::size_t i = 0; i < count; ++i) out += one;
    return out + jpeg.substr(2);
}

std::string pngWithChunkFlood(const std::string& png, std::size_t count, const std::string& type)
{
    std::vector<std::pair<std::string, std::string>> chunks = chunksOf(png);
    // IHDR must remain the first chunk, so the new ones go in at index 1. The PNG needs at least
    // one chunk for that position to exist.
    chunks.insert(chunks.begin() + 1, count, {type, ""});
    return pngOfChunks(chunks);
}

std::string pngWithDataInChunksOf(const std::string& png, std::size_t chunkBytes)
{
    std::vector<std::pair<std::string, std::string>> out;
    std::string data;
    for (const auto& [type, body] : chunksOf(png)) {
        if (type == "IDAT") {
            data += body;
            continue;
        }
        if (type == "IEND") {
            // All the data comes out just before IEND: 250 bytes at 100 a chunk become 100, 100
            // and 50. chunkBytes must be above zero, or at would never advance.
            for (std::size_t at = 0; at < data.size(); at += chunkBytes) out.emplace_back("IDAT", data.substr(at, chunkBytes));
        }
        out.emplace_back(type, body);
    }
    return pngOfChunks(out);
}

std::string progressiveJpeg(unsigned width, unsigned height, int components, const std::vector<ProgressiveScan>& scans)
{
    std::string out = "\xff\xd8";
    out += jpegSegment(0xdb, std::string(1, '\0') + std::string(64, '\x01')); // quantisation table 0: all ones
    // The frame header opens with the sample precision, 8 bits, followed by height before width.
    std::string frame = "\x08";
    frame += static_cast<char>(height >> 8);
    frame += static_cast<char>(height & 0xff);
    frame += static_cast<char>(width >> 8);
    frame += static_cast<char>(width & 0xff);
    frame += static_cast<char>(components);
    for (int c = 1; c <= components; ++c) {
        frame += static_cast<char>(c);
        // Sampling factors, horizontal in the high four bits and vertical in the low. With three
        // components the first has twice the resolution of the others both ways, which is 4:2:0.
        frame += components == 3 && c == 1 ? '\x22' : '\x11';
        frame += '\0';
    }
    out += jpegSegment(0xc2, frame);
    // One code of one bit in each table: DC difference category 0, and AC's
    // end of band.
    const std::string oneCode = std::string(1, '\x01') + std::string(15, '\0') + std::string(1, '\0');
    // The first byte holds the table class and number: 0x00 is DC table 0, and 0x10 below is AC
    // table 0.
    out += jpegSegment(0xc4, std::string(1, '\x00') + oneCode);
    out += jpegSegment(0xc4, std::string(1, '\x10') + oneCode);
    // At least a bit for every block a scan can code, whichever it is.
    const std::size_t blocks = (std::size_t{width} / 8 + 2) * (std::size_t{height} / 8 + 2) * 2;
    // For 64 x 64 pixels, blocks is 10 * 10 * 2 = 200, so this is 200 / 8 + 16 = 41 bytes. Zero
    // bytes need no stuffing, which JPEG asks for only after 0xff.
    const std::string zeroBits(blocks / 8 + 16, '\0');
    for (const ProgressiveScan& scan : scans) {
        std::string header;
        // Component 0 spans 1 to components in one scan; component 2 spans just 2 to 2.
        const int first = scan.component == 0 ? 1 : scan.component;
        const int last = scan.component == 0 ? components : scan.component;
        header += static_cast<char>(last - first + 1);
        for (int c = first; c <= last; ++c) {
            header += static_cast<char>(c);
            header += '\0';
        }
        header += static_cast<char>(scan.spectralStart);
        header += static_cast<char>(scan.spectralEnd);
        // High goes in the upper four bits: high 2 and low 1 give 0x21.
        header += static_cast<char>(scan.successiveHigh << 4 | scan.successiveLow);
        out += jpegSegment(0xda, header) + zeroBits;
    }
    return out + "\xff\xd9";
}

std::vector<ProgressiveScan> defaultGreyScript()
{
    // Coefficients visited per block: 1 + 5 + 58 + 63 + 1 + 63 = 191.
    return {{0, 0, 0, 0, 1}, {1, 1, 5, 0, 2}, {1, 6, 63, 0, 2}, {1, 1, 63, 2, 1}, {0, 0, 0, 1, 0}, {1, 1, 63, 1, 0}};
}

std::size_t pngDataBytes(unsigned width, unsigned height, int bitDepth, int colourType, bool interlaced)
{
    const std::size_t bitsPerPixel = static_cast<std::size_t>(channelsOf(colourType) * bitDepth);
    const auto rows = [&](std::size_t columns, std::size_t count) {
        // Rows are padded to whole bytes: 10 pixels of 1 bit take 2 bytes, 3 with the filter byte.
        // A pass without columns has no rows at all, so it gets no filter bytes either.
        return columns == 0 ? 0 : count * (1 + (columns * bitsPerPixel + 7) / 8);
    };
    if (!interlaced) return rows(width, height);
    // Each pass as first column, first row, column step and row step.
    const unsigned passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                   {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::size_t bytes = 0;
    for (const auto& p : passes) {
        // Rounds up: at width 5, the second pass starts at 4 and has (5 - 4 + 7) / 8 = 1 column.
        // The comparison keeps the unsigned subtraction from wrapping in narrow images. An 8 x 8
        // grey 8-bit image comes to 79 bytes over its passes, against 72 without interlacing.
        const std::size_t columns = width > p[0] ? (width - p[0] + p[2] - 1) / p[2] : 0;
        const std::size_t passRows = height > p[1] ? (height - p[1] + p[3] - 1) / p[3] : 0;
        bytes += rows(columns, passRows);
    }
    return bytes;
}

std::string pngOfZeros(unsigned width, unsigned height, int bitDepth, int colourType, bool interlaced,
                       std::size_t past)
{
    // Zero bytes are valid rows: filter type None, then samples of value zero.
    return pngWithData(width, height, bitDepth, colourType, interlaced,
                       zlibOfZeros(pngDataBytes(width, height, bitDepth, colourType, interlaced) + past));
}
