/*
 * Builds JPEG, PNG and zlib byte strings in memory whose decoding cost is out of proportion to
 * their size or picture: floods of tiny segments, chunks or deflate blocks, many scans, and huge
 * runs of zeros. PNG builders either split a finished file with chunksOf and rejoin its chunks, or
 * make scanlines, compress them and hand the stream to pngWithData. Streams zlib would not write
 * itself are put together bit by bit in a BitWriter. Its used count is the shared state: 8 means
 * the last byte is full, and only then may whole bytes be appended as stream data.
 */
#include "support/hostile_images.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include <zlib.h>

#include "support/image_files.h"

std::string jpegSegment(unsigned char marker, const std::string& payload)
{
    // The length field counts its own two bytes but not the marker, so a 65-byte payload gives 67,
    // written 0x00 0x43. Sixteen bits limit the payload to 65533 bytes.
    const std::size_t length = payload.size() + 2;
    return std::string("\xff") + static_cast<char>(marker) + static_cast<char>(length >> 8) +
           static_cast<char>(length & 0xff) + payload;
}

namespace {

// Adam7's passes: first column and row, and the steps between them.
constexpr unsigned adam7Passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

} // namespace

namespace {

std::uint32_t bigEndianAt(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    // The cast to unsigned char stops bytes from 0x80 up being sign-extended over those already
    // shifted in. Bytes 00 00 01 02 give 258. The caller must make sure four bytes are there.
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The PNG's chunks after the signature, each as type and data.
std::vector<std::pair<std::string, std::string>> chunksOf(const std::string& png)
{
    std::vector<std::pair<std::string, std::string>> chunks;
    // Starts past the 8-byte signature. The 12 is a chunk's fixed cost: length, type and CRC, four
    // bytes each. A chunk of 10 data bytes thus moves at by 22. The CRC is skipped unchecked and
    // is not kept in the result.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = bigEndianAt(png, at);
        chunks.emplace_back(png.substr(at + 4, 4), png.substr(at + 8, length));
        at += 12 + length;
    }
    return chunks;
}

// Samples per pixel for a PNG colour type. Palette images (type 3) are refused along with unknown
// values, so the size sums built on this never see them.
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
    // Zeroed fields make zlib use its default allocator, which deflateInit reads from the stream.
    z_stream stream{};
    if (deflateInit(&stream, 6) != Z_OK) throw std::runtime_error("deflateInit failed");
    static const unsigned char zeros[1 << 16] = {};
    unsigned char buffer[1 << 16];
    std::string out;
    int flush = Z_NO_FLUSH;
    do {
        if (stream.avail_in == 0) {
            // Input is refilled only once zlib has used up the last piece. A count of 65537 goes
            // in as 65536 bytes without a flush, then 1 byte with Z_FINISH; a count of 0 finishes
            // at once and still yields a valid, empty stream.
            const std::size_t piece = std::min<std::size_t>(count, sizeof zeros);
            stream.next_in = const_cast<unsigned char*>(zeros);
            stream.avail_in = static_cast<uInt>(piece);
            count -= piece;
            flush = count == 0 ? Z_FINISH : Z_NO_FLUSH;
        }
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        deflate(&stream, flush);
        // Only the filled part of the buffer is kept. A completely full buffer may mean more
        // output is waiting, so the loop goes on even after Z_FINISH until a call leaves room.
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
    // The first two bytes are the start-of-image marker, which has to stay in front of the flood,
    // so jpeg must hold at least those. With a 10-byte payload each copy adds 14 bytes: marker,
    // length and payload.
    std::string out = jpeg.substr(0, 2);
    out.reserve(jpeg.size() + count * one.size());
    for (std::size_t i = 0; i < count; ++i) out += one;
    return out + jpeg.substr(2);
}

std::string pngWithChunkFlood(const std::string& png, std::size_t count, const std::string& type)
{
    std::vector<std::pair<std::string, std::string>> chunks = chunksOf(png);
    // PNG requires IHDR to be the first chunk, so the empty ones go in right behind it. png must
    // contain at least one chunk for that position to exist.
    chunks.insert(chunks.begin() + 1, count, {type, ""});
    return pngOfChunks(chunks);
}

// Moves only the borders between IDAT chunks; the joined zlib stream stays the same. Ten data
// bytes with chunkBytes 4 become chunks of 4, 4 and 2. chunkBytes must not be 0, or the splitting
// loop would never advance.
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
            // The gathered data is written when IEND arrives, so a chunk that stood between the
            // last IDAT and IEND now comes before the data.
            for (std::size_t at = 0; at < data.size(); at += chunkBytes) out.emplace_back("IDAT", data.substr(at, chunkBytes));
        }
        out.emplace_back(type, body);
    }
    return pngOfChunks(out);
}

// Every scan carries nothing but zero bits, and the Huffman tables are chosen so that these decode
// as valid, empty blocks. Scans can then be added freely without encoding a picture. greySampling
// counts only when components is 1.
std::string progressiveJpeg(unsigned width, unsigned height, int components, const std::vector<ProgressiveScan>& scans,
                            unsigned char greySampling)
{
    std::string out = "\xff\xd8";
    out += jpegSegment(0xdb, std::string(1, '\0') + std::string(64, '\x01')); // quantisation table 0: all ones
    std::string frame = "\x08";
    // A JPEG frame header gives height before width, in two bytes each, so neither may exceed
    // 65535.
    frame += static_cast<char>(height >> 8);
    frame += static_cast<char>(height & 0xff);
    frame += static_cast<char>(width >> 8);
    frame += static_cast<char>(width & 0xff);
    frame += static_cast<char>(components);
    for (int c = 1; c <= components; ++c) {
        frame += static_cast<char>(c);
        // With three components the first is sampled 2x2 and the others 1x1, so chroma has half
        // the resolution each way.
        frame += static_cast<char>(components == 3 && c == 1 ? 0x22 : components == 1 ? greySampling : 0x11);
        frame += '\0';
    }
    out += jpegSegment(0xc2, frame);
    // One code of one bit in each table: DC difference category 0, and AC's
    // end of band.
    const std::string oneCode = std::string(1, '\x01') + std::string(15, '\0') + std::string(1, '\0');
    // The table byte's high half is the class, 0 for DC and 1 for AC, and its low half the table
    // number. The 16 counts in oneCode say one code of length 1 and none longer; the last byte is
    // that code's symbol.
    out += jpegSegment(0xc4, std::string(1, '\x00') + oneCode);
    out += jpegSegment(0xc4, std::string(1, '\x10') + oneCode);
    // At least a bit for every block a scan can code, whichever it is.
    const std::size_t blocks = (std::size_t{width} / 8 + 2) * (std::size_t{height} / 8 + 2) * 2;
    // A 16 x 16 image counts 4 * 4 * 2 = 32 blocks, giving 4 + 16 = 20 bytes. Zero bytes also need
    // no stuffing, which JPEG demands after 0xff in scan data.
    const std::string zeroBits(blocks / 8 + 16, '\0');
    for (const ProgressiveScan& scan : scans) {
        std::string header;
        // Component 0 asks for one scan interleaving all components; another value selects that
        // component alone. JPEG allows interleaving only in DC scans, so AC scans must name their
        // component.
        const int first = scan.component == 0 ? 1 : scan.component;
        const int last = scan.component == 0 ? components : scan.component;
        header += static_cast<char>(last - first + 1);
        for (int c = first; c <= last; ++c) {
            header += static_cast<char>(c);
            header += '\0';
        }
        header += static_cast<char>(scan.spectralStart);
        header += static_cast<char>(scan.spectralEnd);
        // The two bit positions share a byte: high 2 and low 1 give 0x21. Each must fit in four
        // bits.
        header += static_cast<char>(scan.successiveHigh << 4 | scan.successiveLow);
        out += jpegSegment(0xda, header) + zeroBits;
    }
    return out + "\xff\xd9";
}

std::vector<ProgressiveScan> defaultGreyScript()
{
    // Each band is first sent coarsely and then refined one bit at a time, a refinement's high
    // matching the low before it. The AC bands 1 to 5 and 6 to 63 start at low 2, then go together
    // from 2 to 1 and from 1 to 0.
    return {{0, 0, 0, 0, 1}, {1, 1, 5, 0, 2}, {1, 6, 63, 0, 2}, {1, 1, 63, 2, 1}, {0, 0, 0, 1, 0}, {1, 1, 63, 1, 0}};
}

// Size of the image data once inflated, which the zlib stream must produce exactly for a
// well-formed file.
std::size_t pngDataBytes(unsigned width, unsigned height, int bitDepth, int colourType, bool interlaced)
{
    const std::size_t bitsPerPixel = static_cast<std::size_t>(channelsOf(colourType) * bitDepth);
    const auto rows = [&](std::size_t columns, std::size_t count) {
        // Each row costs a filter byte plus its pixels rounded up to whole bytes: 3 pixels of 1
        // bit take 1 + 1 = 2 bytes. A pass without columns has no rows at all, hence no filter
        // bytes.
        return columns == 0 ? 0 : count * (1 + (columns * bitsPerPixel + 7) / 8);
    };
    if (!interlaced) return rows(width, height);
    std::size_t bytes = 0;
    for (const auto& p : adam7Passes) {
        // Rounds up the columns a pass touches. In the second pass, starting at column 4 with step
        // 8, width 5 gives (1 + 7) / 8 = 1 column. The comparison keeps narrower images from
        // wrapping the unsigned subtraction.
        const std::size_t columns = width > p[0] ? (width - p[0] + p[2] - 1) / p[2] : 0;
        const std::size_t passRows = height > p[1] ? (height - p[1] + p[3] - 1) / p[3] : 0;
        bytes += rows(columns, passRows);
    }
    return bytes;
}

std::string pngOfZeros(unsigned width, unsigned height, int bitDepth, int colourType, bool interlaced,
                       std::size_t past)
{
    // A zero filter byte means no filtering, so rows of plain zeros are valid as they stand. past
    // adds bytes beyond those the image needs.
    return pngWithData(width, height, bitDepth, colourType, interlaced,
                       zlibOfZeros(pngDataBytes(width, height, bitDepth, colourType, interlaced) + past));
}

void BitWriter::bit(unsigned b)
{
    // The new byte is added only when another bit arrives, so a full last byte shows as used 8,
    // not 0. While bytes is empty used must be 8, since back() needs a byte to work on.
    if (used == 8) {
        bytes += '\0';
        used = 0;
    }
    // Fills from the lowest bit up, as deflate does: bits 1, 0, 1 leave 0x05. The mask lets
    // callers pass a shifted value without trimming it.
    bytes.back() = static_cast<char>(static_cast<unsigned char>(bytes.back()) | ((b & 1u) << used++));
}

// Lowest bit first, deflate's order for plain numbers: field(1, 2) writes 1, then 0.
void BitWriter::field(unsigned value, int count)
{
    for (int i = 0; i < count; ++i) bit(value >> i);
}

// Highest bit first, the order deflate uses for Huffman codes: code(2, 2) writes 1, then 0.
// Swapping this with field would garble any code that is not symmetric.
void BitWriter::code(unsigned value, int count)
{
    for (int i = count - 1; i >= 0; --i) bit(value >> i);
}

namespace {

void emptyBlock(BitWriter& out, EmptyBlock kind)
{
    out.field(0, 1); // not the last
    if (kind == EmptyBlock::fixed) {
        out.field(1, 2);
        out.code(0, 7); // end of block
    } else if (kind == EmptyBlock::stored) {
        out.field(0, 2);
        // Declaring the byte full leaves its remaining bits zero as padding. The length and its
        // complement must begin on a byte, and used is still right after they are appended.
        out.used = 8; // to the byte
        out.bytes += std::string("\0\0\xff\xff", 4);
    } else {
        // 257 literal and length codes, 1 distance code, code-length codes
        // up to symbol 1 in their order (18 of 19): 18 and 1 and 0 have
        // lengths 1, 2 and 2. Then 256 zero lengths (18 twice: 138 and
        // 118), end of block's length 1, the distance's 0; end of block.
        out.field(2, 2);
        // Counts are stored less their minimum: 257 - 257 and 1 - 1 both become 0, and the 18 code
        // lengths become 14.
        out.field(0, 5);
        out.field(0, 5);
        out.field(18 - 4, 4);
        const int order[] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        for (int i = 0; i < 18; ++i) {
            const int symbol = order[i];
            out.field(symbol == 18 ? 1 : symbol == 1 || symbol == 0 ? 2 : 0, 3);
        }
        // Codes: 18 -> 0, 0 -> 10, 1 -> 11.
        out.code(0, 1);
        // Symbol 18 repeats a zero length 11 to 138 times, with the excess over 11 in seven bits.
        // 138 + 118 = 256 covers the literals, leaving the next length for end of block.
        out.field(138 - 11, 7);
        out.code(0, 1);
        out.field(118 - 11, 7);
        out.code(3, 2); // length 1: end of block
        out.code(2, 2); // length 0: the distance code
        out.code(0, 1); // end of block, the one literal code of length 1
    }
}

} // namespace

namespace {

// raw in stored blocks of at most 65535 bytes, the last one final or not.
void appendStored(BitWriter& out, const std::string& raw, bool final)
{
    std::size_t at = 0;
    // The body runs once even for empty raw, so a block carrying the final bit is still written.
    // 70000 bytes become blocks of 65535 and 4465.
    do {
        const std::size_t length = std::min<std::size_t>(raw.size() - at, 65535);
        const bool last = at + length == raw.size();
        out.field(last && final ? 1 : 0, 1);
        out.field(0, 2);
        out.used = 8;
        out.field(static_cast<unsigned>(length), 16);
        // Deflate checks the length against its ones' complement. Both fields start on a byte and
        // fill two each, so raw can then be appended directly.
        out.field(static_cast<unsigned>(~length & 0xffff), 16);
        out.bytes += raw.substr(at, length);
        at += length;
    } while (at < raw.size());
}

void appendAdler32(BitWriter& out, const std::string& raw)
{
    const uLong adler = adler32(1, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uInt>(raw.size()));
    // The checksum covers the uncompressed bytes and goes highest byte first, unlike deflate's own
    // fields. It bypasses the bit count, so it has to be the last thing written; unused bits
    // before it remain zero padding.
    for (int shift = 24; shift >= 0; shift -= 8) out.bytes += static_cast<char>((adler >> shift) & 0xff);
}

// count empty blocks of kind: runs of whole bytes copied over and over.
void appendEmptyBlocks(BitWriter& out, std::size_t count, EmptyBlock kind)
{
    // Blocks from a whole byte until they end on one again.
    BitWriter period;
    // A fixed block is 10 bits, so 4 of them fill 5 bytes; a dynamic one is 92 bits, so 2 fill 23
    // bytes; a stored one ends on a byte by itself. Eight blocks of any constant bit length reach
    // a byte, which bounds the loop.
    std::size_t perPeriod = 0;
    do {
        emptyBlock(period, kind);
        ++perPeriod;
    } while (period.used != 8 && perPeriod < 8);
    // Copying whole bytes is right only if out also stands on a byte. Ten fixed blocks are then
    // two copied periods and two single blocks; otherwise all are written bit by bit.
    if (out.used == 8) {
        for (std::size_t i = 0; i < count / perPeriod; ++i) out.bytes += period.bytes;
        count %= perPeriod;
    }
    for (std::size_t i = 0; i < count; ++i) emptyBlock(out, kind);
}

BitWriter zlibHeader()
{
    BitWriter out;
    // 0x78 names deflate with a 32 KiB window, and 0x01 makes the pair 0x7801, a multiple of 31 as
    // zlib requires. Both are whole bytes, so what follows starts aligned.
    out.field(0x78, 8);
    out.field(0x01, 8);
    return out;
}

} // namespace

std::string zlibWithEmptyBlocks(std::size_t count, EmptyBlock kind, const std::string& raw)
{
    BitWriter out = zlibHeader();
    appendEmptyBlocks(out, count, kind);
    appendStored(out, raw, true);
    appendAdler32(out, raw);
    return out.bytes;
}

std::string zlibWithEmptyBlocksAfter(const std::string& raw, std::size_t count, EmptyBlock kind)
{
    BitWriter out = zlibHeader();
    // Here the data precedes the empty blocks, so a decoder has all its bytes long before the
    // stream ends. It is therefore stored as not final, and a closing block is needed below.
    appendStored(out, raw, false);
    appendEmptyBlocks(out, count, kind);
    out.field(1, 1); // the final block: empty, of the fixed code
    out.field(1, 2);
    out.code(0, 7);
    appendAdler32(out, raw);
    return out.bytes;
}

std::string zlibFlushedEveryRow(const std::string& raw, std::size_t rowBytes, int flush, int memoryLevel, int level,
                                int strategy)
{
    z_stream stream{};
    deflateInit2(&stream, level, Z_DEFLATED, 15, memoryLevel, strategy);
    std::string out;
    std::vector<unsigned char> buffer(1 << 16);
    // Each step compresses one row and flushes, so the flush overhead is paid per row. Ten bytes
    // with rowBytes 4 go in as 4, 4 and 2, the last with Z_FINISH. rowBytes must be above 0, and
    // empty raw gives an empty string.
    for (std::size_t at = 0; at < raw.size(); at += rowBytes) {
        const bool last = at + rowBytes >= raw.size();
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data() + at));
        stream.avail_in = static_cast<uInt>(std::min(rowBytes, raw.size() - at));
        // A full buffer means the flush may be incomplete, so deflate is called again with the
        // same flush value before the next row goes in.
        do {
            stream.next_out = buffer.data();
            stream.avail_out = static_cast<uInt>(buffer.size());
            deflate(&stream, last ? Z_FINISH : flush);
            out.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}


std::string pngScanlines(unsigned width, unsigned height, bool interlaced,
                         const std::function<void(unsigned x, unsigned y, std::string& out)>& pixel)
{
    // Start 0, 0 and steps 1, 1 let a plain image run through the same loops as a single pass.
    const unsigned whole[4] = {0, 0, 1, 1};
    std::string raw;
    for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
        const unsigned* p = interlaced ? adam7Passes[pass] : whole;
        // Skips passes without columns, which must not leave filter bytes behind; this matches the
        // sizes from pngDataBytes. A pass without rows ends in the loop below.
        if (width <= p[0]) continue;
        for (unsigned y = p[1]; y < height; y += p[3]) {
            raw += '\0';
            for (unsigned x = p[0]; x < width; x += p[2]) pixel(x, y, raw);
        }
    }
    return raw;
}

std::string pngOfNoise(unsigned width, unsigned height, int bitDepth, int colourType, bool interlaced,
                       std::size_t past)
{
    // Pixels are made of whole bytes here, so bitDepth has to be 8 or 16; colour type 6 at 16 bits
    // takes 8 bytes.
    const std::size_t bytesPerPixel = static_cast<std::size_t>(channelsOf(colourType) * bitDepth / 8);
    // A fixed seed gives the same image on every run.
    unsigned state = 12345;
    const auto noise = [&] {
        state = state * 1103515245u + 12345u;
        // Takes the top byte, because the low bits of such a generator repeat after short periods
        // and would let the data compress.
        return static_cast<char>(state >> 24);
    };
    std::string raw = pngScanlines(width, height, interlaced, [&](unsigned, unsigned, std::string& out) {
        for (std::size_t i = 0; i < bytesPerPixel; ++i) out += noise();
    });
    for (std::size_t i = 0; i < past; ++i) raw += noise();
    return pngWithData(width, height, bitDepth, colourType, interlaced, zlibCompressed(raw, 6, Z_DEFAULT_STRATEGY));
}
