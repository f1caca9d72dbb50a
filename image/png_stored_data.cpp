#include "image/png_stored_data.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include <zlib.h>

#include "image/png_format.h"

namespace {

constexpr std::size_t storedBlockMost = 65535;
constexpr std::size_t storedBlockHeader = 5; // the block's first byte, its length and the length's complement

void appendBigEndian32(std::vector<unsigned char>& out, std::uint32_t value)
{
    const unsigned char be[4] = {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                                 static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    out.insert(out.end(), be, be + 4);
}

// A stored block's header at out[at]: final or not, and its length.
void writeStoredHeader(std::vector<unsigned char>& out, std::size_t at, bool final, std::size_t length)
{
    out[at] = final ? 1 : 0;
    out[at + 1] = static_cast<unsigned char>(length & 0xff);
    out[at + 2] = static_cast<unsigned char>(length >> 8);
    out[at + 3] = static_cast<unsigned char>(~length & 0xff);
    out[at + 4] = static_cast<unsigned char>((~length >> 8) & 0xff);
}

// A PNG's chunks, walked forward from one of them. A chunk that runs past
// the end is the last, and holds the rest of the file.
struct ChunkWalk {
    const unsigned char* bytes;
    std::size_t size;
    std::size_t at;

    bool done() const { return at >= size; }
    std::size_t chunkLength() const
    {
        const std::size_t left = size - at;
        if (left < pngChunkFraming) {
            return left;
        }
        const std::uint32_t length = bigEndian32(bytes + at);
        return length > left - pngChunkFraming ? left : pngChunkFraming + length;
    }
    bool complete() const { return size - at >= pngChunkFraming && chunkLength() >= pngChunkFraming &&
                                   bigEndian32(bytes + at) == chunkLength() - pngChunkFraming; }
    bool is(const char* type) const { return complete() && std::memcmp(bytes + at + 4, type, 4) == 0; }
    void next()
    {
        const bool end = is("IEND");
        at += chunkLength();
        if (end) {
            at = size; // the decoder reads nothing past the end chunk
        }
    }
};

// Copies the chunk unless the decoder would skip it: an ancillary chunk
// (its type's first letter lower case) but the transparency chunk it
// reads, unless it comes first, where the decoder wants the header. A
// chunk that runs past the end is kept, for the decoder to judge.
void keepChunk(const ChunkWalk& walk, bool first, std::vector<unsigned char>& out)
{
    const unsigned char* chunk = walk.bytes + walk.at;
    const bool skipped = walk.complete() && (chunk[4] & 0x20) != 0 && !walk.is("tRNS");
    if (first || !skipped) {
        out.insert(out.end(), chunk, chunk + walk.chunkLength());
    }
}

// The image data's bytes in order, across its IDAT chunks, for zlib.
struct DataSpans {
    explicit DataSpans(ChunkWalk walk) : walk_(walk) {}
    // Copies n bytes (the zlib header, as it is); false when the data is
    // shorter.
    bool copyFront(std::size_t n, std::vector<unsigned char>& out)
    {
        while (n > 0 && nextPiece()) {
            const std::size_t take = left_ < n ? left_ : n;
            out.insert(out.end(), piece_, piece_ + take);
            piece_ += take;
            left_ -= take;
            n -= take;
        }
        return n == 0;
    }
    // Hands zlib the next piece; false when there is none.
    bool feed(z_stream& stream)
    {
        if (!nextPiece()) {
            return false;
        }
        // zlib counts in 32 bits: a longer chunk is fed in pieces.
        const std::size_t piece = left_ < (1u << 30) ? left_ : (1u << 30);
        stream.next_in = const_cast<Bytef*>(piece_);
        stream.avail_in = static_cast<uInt>(piece);
        piece_ += piece;
        left_ -= piece;
        return true;
    }

    // Whether data is left, moving on to the next data chunk that has some.
    bool nextPiece()
    {
        while (left_ == 0 && !walk_.done()) {
            if (walk_.is("IDAT")) {
                piece_ = walk_.bytes + walk_.at + 8;
                left_ = walk_.chunkLength() - pngChunkFraming;
            }
            walk_.next();
        }
        return left_ > 0;
    }

    ChunkWalk walk_;
    const unsigned char* piece_ = nullptr;
    std::size_t left_ = 0;
};

// A block header longer than a stored one can be (3 bits, up to 7 to the
// byte, 32 of lengths) is a dynamic code's; the fixed code's is 3 bits.
constexpr unsigned long long longestStoredHeaderBits = 42;

// How far zlib has read, in bits: what it took, less the bits it holds.
unsigned long long bitsRead(const z_stream& stream)
{
    return static_cast<unsigned long long>(stream.total_in) * 8 - static_cast<unsigned>(stream.data_type & 63);
}

// Inflates the data into out, from its current end, as stored blocks; the
// deflate data alone, after any zlib header. False when it does not
// inflate, inflates past maxInflated, or holds more blocks or dynamic codes
// than an honest file of width x height does.
bool inflateAsStored(DataSpans& data, std::vector<unsigned char>& out, std::size_t maxInflated, unsigned width,
                     unsigned height)
{
    const unsigned long long maxBlocks = honestPngBlocks(width, height);
    const unsigned long long maxTables = honestPngDynamicCodes(width, height);
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK) {
        return false;
    }
    std::size_t inflated = 0;
    unsigned long long blocks = 0;
    unsigned long long tables = 0;
    unsigned long long blockStart = 0;
    bool ended = false;
    bool sound = true;
    while (sound && !ended) {
        // The next stored block: its header, then up to its most bytes.
        const std::size_t header = out.size();
        out.resize(header + storedBlockHeader + storedBlockMost);
        std::size_t filled = 0;
        while (filled < storedBlockMost) {
            if (stream.avail_in == 0 && !data.feed(stream)) {
                sound = false; // cut short
                break;
            }
            stream.next_out = &out[header + storedBlockHeader + filled];
            stream.avail_out = static_cast<uInt>(storedBlockMost - filled);
            const uInt before = stream.avail_out;
            // Stopping at each block's start and at the end of its header,
            // to count the blocks and the dynamic codes each of which zlib
            // builds tables for.
            const int result = inflate(&stream, Z_TREES);
            filled += before - stream.avail_out;
            // zlib returns once at each block's end: the next call goes on.
            if ((stream.data_type & 128) != 0) {
                blockStart = bitsRead(stream);
                if (++blocks > maxBlocks) {
                    sound = false;
                    break;
                }
            }
            if ((stream.data_type & 256) != 0 && bitsRead(stream) - blockStart > longestStoredHeaderBits &&
                ++tables > maxTables) {
                sound = false;
                break;
            }
            if (result == Z_STREAM_END) {
                ended = true;
                break;
            }
            if (result != Z_OK && result != Z_BUF_ERROR) {
                sound = false;
                break;
            }
        }
        inflated += filled;
        if (inflated > maxInflated) {
            sound = false;
        }
        out.resize(header + storedBlockHeader + filled);
        writeStoredHeader(out, header, ended, filled);
    }
    inflateEnd(&stream);
    return sound;
}

} // namespace

StoredPng pngWithStoredData(const unsigned char* bytes, std::size_t size, unsigned width, unsigned height,
                            bool headerless, std::size_t maxInflatedBytes)
{
    StoredPng png;
    if (size < sizeof pngSignature) {
        png.refused = true;
        return png;
    }
    std::vector<unsigned char>& out = png.bytes;
    out.assign(bytes, bytes + sizeof pngSignature);
    // The chunks before the first data chunk.
    ChunkWalk walk{bytes, size, sizeof pngSignature};
    for (bool first = true; !walk.done() && !walk.is("IDAT"); walk.next(), first = false) {
        keepChunk(walk, first, out);
    }
    if (walk.done()) {
        png.bytes = {};
        png.refused = true; // no image data: nothing to decode
        return png;
    }
    const ChunkWalk firstData = walk;
    const std::size_t idat = out.size();
    out.resize(idat + 8);
    std::memcpy(&out[idat + 4], "IDAT", 4);
    DataSpans data(firstData);
    if ((!headerless && !data.copyFront(2, out)) ||
        !inflateAsStored(data, out, maxInflatedBytes, width, height)) {
        png.bytes = {};
        png.refused = true;
        return png;
    }
    out.insert(out.end(), 4, 0); // the zlib checksum, which the decoder does not read
    const std::size_t payload = out.size() - idat - 8;
    if (payload > INT_MAX) {
        png.bytes = {};
        png.refused = true; // past what the decoder takes
        return png;
    }
    const std::uint32_t length = static_cast<std::uint32_t>(payload);
    out[idat] = static_cast<unsigned char>(length >> 24);
    out[idat + 1] = static_cast<unsigned char>(length >> 16);
    out[idat + 2] = static_cast<unsigned char>(length >> 8);
    out[idat + 3] = static_cast<unsigned char>(length);
    appendBigEndian32(out, 0); // the chunk's CRC, which the decoder does not read
    // The chunks after it, but for the data's.
    for (walk = firstData; !walk.done(); walk.next()) {
        if (!walk.is("IDAT")) {
            keepChunk(walk, false, out);
        }
    }
    return png;
}

namespace {

// The rows and the bytes of a width x height image's costliest data.
struct HonestData {
    unsigned long long rows = 0;
    unsigned long long bytes = 0;
};

HonestData honestPngData(unsigned width, unsigned height)
{
    // Adam7's passes: first column and row, and the steps between them.
    constexpr unsigned passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    HonestData data;
    for (const auto& p : passes) {
        const unsigned long long columns = width > p[0] ? (width - p[0] + p[2] - 1) / p[2] : 0;
        const unsigned long long passRows = height > p[1] ? (height - p[1] + p[3] - 1) / p[3] : 0;
        if (columns > 0) {
            data.rows += passRows;
            data.bytes += passRows * (1 + 8 * columns);
        }
    }
    return data;
}

} // namespace

unsigned long long honestPngBlocks(unsigned width, unsigned height)
{
    const HonestData data = honestPngData(width, height);
    return data.bytes / 128 + 2 * data.rows + 32;
}

unsigned long long honestPngDynamicCodes(unsigned width, unsigned height)
{
    const HonestData data = honestPngData(width, height);
    return data.bytes / 1024 + 2 * data.rows + 32;
}
