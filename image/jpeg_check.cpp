#include "image/jpeg_check.h"

namespace {

constexpr unsigned char markerPrefix = 0xff;
constexpr unsigned char startOfImage = 0xd8;
constexpr unsigned char endOfImage = 0xd9;
constexpr unsigned char startOfScan = 0xda;
constexpr unsigned char defineHuffmanTables = 0xc4;
constexpr unsigned char progressiveFrame = 0xc2;

bool isStandalone(unsigned char marker)
{
    return marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7); // TEM, RST0-7
}

// A byte as the decoder reads it: zero past the end of the file.
unsigned char byteAt(const unsigned char* bytes, std::size_t size, std::size_t at)
{
    return at < size ? bytes[at] : 0;
}

struct TablesSeen {
    bool dc[4] = {false, false, false, false};
    bool ac[4] = {false, false, false, false};
    bool progressive = false;
};

// Each table: a class/id byte, 16 code counts, then that many symbols. Read
// the way the decoder reads them: table after table while the segment's
// length lasts, the last one running on past the segment if its counts say so.
bool tablesDefinedSoundly(TablesSeen& seen, const unsigned char* bytes, std::size_t size, std::size_t at,
                  std::size_t length)
{
    long remaining = static_cast<long>(length);
    while (remaining > 0) {
        const unsigned char classAndId = byteAt(bytes, size, at);
        const unsigned tableClass = classAndId >> 4;
        const unsigned id = classAndId & 15u;
        unsigned symbols = 0;
        for (std::size_t i = 1; i <= 16; ++i) {
            symbols += byteAt(bytes, size, at + i);
        }
        if (tableClass > 1 || id > 3 || symbols > 256) {
            return false;
        }
        (tableClass == 0 ? seen.dc : seen.ac)[id] = true;
        at += 17 + symbols;
        remaining -= 17 + static_cast<long>(symbols);
    }
    return true;
}

// The tables a scan decodes with must all be defined by now. A sequential
// scan uses each component's DC and AC tables; a progressive DC scan only the
// DC tables, and only on its first pass; a progressive AC scan the AC tables.
bool scanTablesDefined(const TablesSeen& seen, const unsigned char* bytes, std::size_t size,
                       std::size_t at)
{
    const unsigned components = byteAt(bytes, size, at);
    const unsigned spectralStart = byteAt(bytes, size, at + 1 + 2 * components);
    const unsigned successiveHigh = byteAt(bytes, size, at + 3 + 2 * components) >> 4;
    const bool usesDc = !seen.progressive || (spectralStart == 0 && successiveHigh == 0);
    const bool usesAc = !seen.progressive || spectralStart != 0;
    for (unsigned i = 0; i < components && i < 4; ++i) {
        const unsigned char selectors = byteAt(bytes, size, at + 2 + 2 * i);
        const unsigned dc = selectors >> 4;
        const unsigned ac = selectors & 15u;
        if ((usesDc && (dc > 3 || !seen.dc[dc])) || (usesAc && (ac > 3 || !seen.ac[ac]))) {
            return false;
        }
    }
    return true;
}

// From the start of entropy-coded data to the next marker that is neither a
// stuffed zero, a fill byte nor a restart.
std::size_t endOfEntropyData(const unsigned char* bytes, std::size_t size, std::size_t at)
{
    while (at + 1 < size) {
        const unsigned char next = bytes[at + 1];
        if (bytes[at] == markerPrefix && next != 0x00 && next != markerPrefix && !isStandalone(next)) {
            return at;
        }
        ++at;
    }
    return size;
}

} // namespace

bool jpegHuffmanTablesSound(const unsigned char* bytes, std::size_t size)
{
    // The decoder takes fill bytes before the start-of-image marker too.
    std::size_t at = 0;
    if (size < 2 || bytes[0] != markerPrefix) {
        return true;
    }
    while (at + 1 < size && bytes[at + 1] == markerPrefix) {
        ++at;
    }
    if (at + 1 >= size || bytes[at + 1] != startOfImage) {
        return true;
    }
    at += 2;
    TablesSeen seen;
    while (at + 1 < size) {
        if (bytes[at] != markerPrefix) {
            ++at; // the decoder skips stray bytes between segments, so must we
            continue;
        }
        while (at + 1 < size && bytes[at + 1] == markerPrefix) {
            ++at; // fill bytes before a marker
        }
        if (at + 1 >= size) {
            return true;
        }
        const unsigned char marker = bytes[at + 1];
        at += 2;
        if (marker == endOfImage) {
            return true;
        }
        if (isStandalone(marker)) {
            continue;
        }
        const std::size_t length = (static_cast<std::size_t>(byteAt(bytes, size, at)) << 8) |
                                   byteAt(bytes, size, at + 1);
        if (length < 2) {
            return true; // the decoder stops at such a segment
        }
        if (marker == progressiveFrame) {
            seen.progressive = true;
        }
        if (marker == defineHuffmanTables && !tablesDefinedSoundly(seen, bytes, size, at + 2, length - 2)) {
            return false;
        }
        if (marker == startOfScan && !scanTablesDefined(seen, bytes, size, at + 2)) {
            return false;
        }
        at += length;
        if (marker == startOfScan) {
            at = endOfEntropyData(bytes, size, at);
        }
    }
    return true;
}
