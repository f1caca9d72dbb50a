#include "image/png_data_bound.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "image/png_format.h"

namespace {

// The bytes of every IDAT chunk, in order, as one stream of bits read from
// the low bit of each byte up, as DEFLATE packs them.
class BitStream {
public:
    explicit BitStream(std::vector<std::pair<std::size_t, std::size_t>> ranges, const unsigned char* bytes)
        : ranges_(std::move(ranges)), bytes_(bytes)
    {
    }

    // The next n bits (at most 16), low bit first; false past the end.
    bool bits(int n, unsigned& value)
    {
        while (count_ < n) {
            int byte = nextByte();
            if (byte < 0) {
                return false;
            }
            buffer_ |= static_cast<std::uint32_t>(byte) << count_;
            count_ += 8;
        }
        value = buffer_ & ((1u << n) - 1u);
        buffer_ >>= n;
        count_ -= n;
        return true;
    }

    // Up to n bits without taking them (fewer only at the end): how many.
    int peek(int n, unsigned& value)
    {
        while (count_ < n) {
            const int byte = nextByte();
            if (byte < 0) {
                break;
            }
            buffer_ |= static_cast<std::uint32_t>(byte) << count_;
            count_ += 8;
        }
        value = buffer_ & ((1u << n) - 1u);
        return count_ < n ? count_ : n;
    }

    void consume(int n)
    {
        buffer_ >>= n;
        count_ -= n;
    }

    void toByteBoundary()
    {
        buffer_ >>= count_ % 8;
        count_ -= count_ % 8;
    }

    // Skips n whole bytes; false past the end. Only after a stored block's
    // lengths, when nothing is left in the buffer: its length fields take the
    // at most one byte that the byte boundary leaves there.
    bool skipBytes(std::size_t n)
    {
        while (n > 0) {
            if (range_ >= ranges_.size()) {
                return false;
            }
            const std::size_t left = ranges_[range_].second - offset_;
            const std::size_t step = n < left ? n : left;
            offset_ += step;
            n -= step;
            if (offset_ == ranges_[range_].second) {
                ++range_;
                offset_ = 0;
            }
        }
        return true;
    }

private:
    int nextByte()
    {
        while (range_ < ranges_.size() && offset_ == ranges_[range_].second) {
            ++range_;
            offset_ = 0;
        }
        if (range_ >= ranges_.size()) {
            return -1;
        }
        return bytes_[ranges_[range_].first + offset_++];
    }

    std::vector<std::pair<std::size_t, std::size_t>> ranges_;
    const unsigned char* bytes_;
    std::size_t range_ = 0;
    std::size_t offset_ = 0;
    std::uint32_t buffer_ = 0;
    int count_ = 0;
};

constexpr int maxCodeBits = 15;
constexpr int fastBits = 9;

// A canonical Huffman code: how many codes of each length, and the symbols
// in code order; and, for the codes of up to fastBits bits, a table from
// the next fastBits bits of input to the symbol and its length.
struct HuffmanCode {
    unsigned short counts[maxCodeBits + 1] = {};
    unsigned short symbols[288] = {};
    unsigned short fastSymbol[1 << fastBits] = {};
    unsigned char fastLength[1 << fastBits] = {}; // 0: longer code, or none
};

// False when the lengths describe more codes than fit (over-subscribed); an
// incomplete code is allowed, as decoders allow it.
bool buildCode(HuffmanCode& code, const unsigned char* lengths, int n)
{
    std::memset(code.counts, 0, sizeof code.counts);
    for (int symbol = 0; symbol < n; ++symbol) {
        ++code.counts[lengths[symbol]];
    }
    int left = 1;
    for (int length = 1; length <= maxCodeBits; ++length) {
        left = left * 2 - code.counts[length];
        if (left < 0) {
            return false;
        }
    }
    unsigned short offsets[maxCodeBits + 2] = {};
    for (int length = 1; length <= maxCodeBits; ++length) {
        offsets[length + 1] = static_cast<unsigned short>(offsets[length] + code.counts[length]);
    }
    for (int symbol = 0; symbol < n; ++symbol) {
        if (lengths[symbol] != 0) {
            code.symbols[offsets[lengths[symbol]]++] = static_cast<unsigned short>(symbol);
        }
    }
    // Codes are assigned in order of length, then of symbol; input bits come
    // low bit first, so each short code enters the table bit-reversed.
    std::memset(code.fastLength, 0, sizeof code.fastLength);
    unsigned next = 0;
    int index = 0;
    for (int length = 1; length <= fastBits; ++length) {
        for (int k = 0; k < code.counts[length]; ++k, ++next, ++index) {
            unsigned reversed = 0;
            for (int bit = 0; bit < length; ++bit) {
                reversed |= ((next >> bit) & 1u) << (length - 1 - bit);
            }
            for (unsigned fill = reversed; fill < (1u << fastBits); fill += 1u << length) {
                code.fastSymbol[fill] = code.symbols[index];
                code.fastLength[fill] = static_cast<unsigned char>(length);
            }
        }
        next <<= 1;
    }
    return true;
}

// The next symbol: a short code from the table, a longer one a bit at a
// time; -1 past the end or off the code.
int decodeSymbol(BitStream& in, const HuffmanCode& code)
{
    unsigned window = 0;
    const int available = in.peek(fastBits, window);
    const int length = code.fastLength[window];
    if (length != 0 && length <= available) {
        in.consume(length);
        return code.fastSymbol[window];
    }
    int value = 0, first = 0, index = 0;
    for (int bits = 1; bits <= maxCodeBits; ++bits) {
        unsigned bit = 0;
        if (!in.bits(1, bit)) {
            return -1;
        }
        value |= static_cast<int>(bit);
        const int count = code.counts[bits];
        if (value - first < count) {
            return code.symbols[index + value - first];
        }
        index += count;
        first = (first + count) << 1;
        value <<= 1;
    }
    return -1;
}

const unsigned short lengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                       31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const unsigned char lengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const unsigned short distanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                         33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                         1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const unsigned char distanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

enum class Inflated { fits, tooLong, broken };

// Counts one block's output, coded with the two codes, into total.
Inflated countCodedBlock(BitStream& in, const HuffmanCode& lengths, const HuffmanCode& distances,
                         unsigned long long& total, unsigned long long bound)
{
    for (;;) {
        const int symbol = decodeSymbol(in, lengths);
        if (symbol < 0) {
            return Inflated::broken;
        }
        if (symbol < 256) {
            ++total;
        } else if (symbol == 256) {
            return Inflated::fits;
        } else {
            const int lengthCode = symbol - 257;
            if (lengthCode >= 29) {
                return Inflated::broken;
            }
            unsigned extra = 0;
            if (!in.bits(lengthExtra[lengthCode], extra)) {
                return Inflated::broken;
            }
            const unsigned length = lengthBase[lengthCode] + extra;
            const int distanceCode = decodeSymbol(in, distances);
            if (distanceCode < 0 || distanceCode >= 30 || !in.bits(distanceExtra[distanceCode], extra)) {
                return Inflated::broken;
            }
            // A copy from before the start of the data is a fault.
            if (distanceBase[distanceCode] + extra > total) {
                return Inflated::broken;
            }
            total += length;
        }
        if (total > bound) {
            return Inflated::tooLong;
        }
    }
}

bool readDynamicCodes(BitStream& in, HuffmanCode& lengths, HuffmanCode& distances)
{
    unsigned literalCount = 0, distanceCount = 0, lengthCodeCount = 0;
    if (!in.bits(5, literalCount) || !in.bits(5, distanceCount) || !in.bits(4, lengthCodeCount)) {
        return false;
    }
    literalCount += 257;
    distanceCount += 1;
    lengthCodeCount += 4;
    if (literalCount > 286 || distanceCount > 30) {
        return false;
    }
    static const unsigned char order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    unsigned char codeLengths[19] = {};
    for (unsigned i = 0; i < lengthCodeCount; ++i) {
        unsigned value = 0;
        if (!in.bits(3, value)) {
            return false;
        }
        codeLengths[order[i]] = static_cast<unsigned char>(value);
    }
    HuffmanCode lengthCode;
    if (!buildCode(lengthCode, codeLengths, 19)) {
        return false;
    }
    unsigned char all[286 + 30] = {};
    unsigned filled = 0;
    while (filled < literalCount + distanceCount) {
        const int symbol = decodeSymbol(in, lengthCode);
        if (symbol < 0) {
            return false;
        }
        if (symbol < 16) {
            all[filled++] = static_cast<unsigned char>(symbol);
            continue;
        }
        unsigned repeat = 0;
        unsigned char value = 0;
        if (symbol == 16) {
            if (filled == 0 || !in.bits(2, repeat)) {
                return false;
            }
            value = all[filled - 1];
            repeat += 3;
        } else if (symbol == 17) {
            if (!in.bits(3, repeat)) {
                return false;
            }
            repeat += 3;
        } else {
            if (!in.bits(7, repeat)) {
                return false;
            }
            repeat += 11;
        }
        if (filled + repeat > literalCount + distanceCount) {
            return false;
        }
        while (repeat-- > 0) {
            all[filled++] = value;
        }
    }
    if (all[256] == 0) {
        return false; // no end of block
    }
    return buildCode(lengths, all, static_cast<int>(literalCount)) &&
           buildCode(distances, all + literalCount, static_cast<int>(distanceCount));
}

void fixedCodes(HuffmanCode& lengths, HuffmanCode& distances)
{
    unsigned char literal[288];
    for (int i = 0; i < 288; ++i) {
        literal[i] = static_cast<unsigned char>(i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8);
    }
    unsigned char distance[30];
    std::memset(distance, 5, sizeof distance);
    buildCode(lengths, literal, 288);
    buildCode(distances, distance, 30);
}

// Inflates the zlib stream (raw DEFLATE when withHeader is false) only to
// count its output, stopping as soon as that passes the bound.
Inflated countInflated(BitStream& in, bool withHeader, unsigned long long bound)
{
    if (withHeader) {
        unsigned method = 0, flags = 0;
        if (!in.bits(8, method) || !in.bits(8, flags) || (method * 256 + flags) % 31 != 0 ||
            (method & 15u) != 8 || (flags & 32u) != 0) {
            return Inflated::broken;
        }
    }
    unsigned long long total = 0;
    unsigned last = 0;
    do {
        unsigned type = 0;
        if (!in.bits(1, last) || !in.bits(2, type)) {
            return Inflated::broken;
        }
        if (type == 0) {
            in.toByteBoundary();
            unsigned length = 0, complement = 0;
            if (!in.bits(16, length) || !in.bits(16, complement) || (length ^ 0xffffu) != complement) {
                return Inflated::broken;
            }
            total += length;
            if (total > bound) {
                return Inflated::tooLong;
            }
            if (!in.skipBytes(length)) {
                return Inflated::broken;
            }
            continue;
        }
        HuffmanCode lengths, distances;
        if (type == 1) {
            fixedCodes(lengths, distances);
        } else if (type != 2 || !readDynamicCodes(in, lengths, distances)) {
            return Inflated::broken;
        }
        const Inflated block = countCodedBlock(in, lengths, distances, total, bound);
        if (block != Inflated::fits) {
            return block;
        }
    } while (last == 0);
    return Inflated::fits;
}

int samplesPerPixel(int colourType)
{
    switch (colourType) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    case 6: return 4;
    default: return 0;
    }
}

unsigned long long rowsSize(unsigned long long width, unsigned long long height, int bitsPerPixel)
{
    if (width == 0 || height == 0) {
        return 0;
    }
    const unsigned long long rowBytes = (width * static_cast<unsigned>(bitsPerPixel) + 7) / 8;
    return height * (1 + rowBytes);
}

} // namespace

unsigned long long pngInflatedSize(unsigned width, unsigned height, int bitDepth, int colourType,
                                   bool interlaced)
{
    const int bitsPerPixel = samplesPerPixel(colourType) * bitDepth;
    if (!interlaced) {
        return rowsSize(width, height, bitsPerPixel);
    }
    // Adam7: each pass's first column and row, and its steps.
    static const unsigned pass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    unsigned long long total = 0;
    for (const auto& p : pass) {
        const unsigned long long passWidth = width > p[0] ? (width - p[0] + p[2] - 1) / p[2] : 0;
        const unsigned long long passHeight = height > p[1] ? (height - p[1] + p[3] - 1) / p[3] : 0;
        total += rowsSize(passWidth, passHeight, bitsPerPixel);
    }
    return total;
}

bool pngDataFitsHeader(const unsigned char* bytes, std::size_t size)
{
    if (size < sizeof pngSignature || std::memcmp(bytes, pngSignature, sizeof pngSignature) != 0) {
        return true;
    }
    // The chunks as the decoder reads them: the header (after the CgBI chunk
    // an iPhone PNG starts with, whose data is raw DEFLATE without zlib's
    // header), then the data of every IDAT, in order, up to IEND.
    const unsigned char* header = nullptr;
    std::vector<std::pair<std::size_t, std::size_t>> data;
    bool iphone = false;
    std::size_t at = sizeof pngSignature;
    while (size - at >= 12) {
        const std::uint32_t length = bigEndian32(bytes + at);
        if (length > size - at - 12) {
            break;
        }
        const unsigned char* type = bytes + at + 4;
        if (std::memcmp(type, "IHDR", 4) == 0 && length == 13 && header == nullptr) {
            header = bytes + at + 8;
        } else if (std::memcmp(type, "IDAT", 4) == 0 && length > 0) {
            data.emplace_back(at + 8, length);
        } else if (std::memcmp(type, "CgBI", 4) == 0) {
            iphone = true;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        at += 12 + static_cast<std::size_t>(length);
    }
    if (header == nullptr || data.empty()) {
        return true;
    }
    const unsigned long long bound = pngInflatedSize(bigEndian32(header), bigEndian32(header + 4), header[8],
                                                     header[9], header[12] != 0);
    BitStream in(std::move(data), bytes);
    return countInflated(in, !iphone, bound) == Inflated::fits;
}
