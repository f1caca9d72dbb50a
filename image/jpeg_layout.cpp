#include "image/jpeg_layout.h"

#include <algorithm>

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

// The frame header's sizes: the image's, and each component's sampling.
struct Frame {
    bool seen = false;
    bool progressive = false;
    unsigned long long width = 0, height = 0;
    unsigned components = 0;
    unsigned char id[4] = {};
    unsigned horizontal[4] = {}, vertical[4] = {};
    unsigned maxHorizontal = 1, maxVertical = 1;
};

unsigned long long ceilDiv(unsigned long long a, unsigned long long b)
{
    return (a + b - 1) / b;
}

// Component c's 8x8 blocks, as the decoder lays them out on its own.
unsigned long long componentBlocks(const Frame& frame, unsigned c)
{
    const unsigned long long columns = ceilDiv(frame.width * frame.horizontal[c], frame.maxHorizontal);
    const unsigned long long rows = ceilDiv(frame.height * frame.vertical[c], frame.maxVertical);
    return ceilDiv(columns, 8) * ceilDiv(rows, 8);
}


// From the start of entropy-coded data to the next marker that is neither a
// stuffed zero, a fill byte nor a restart: where it ends, and how many bytes
// of data it holds (a stuffed 0xff counts once; fill bytes and restart
// markers not at all).
std::size_t endOfEntropyData(const unsigned char* bytes, std::size_t size, std::size_t at,
                             unsigned long long& dataBytes)
{
    dataBytes = 0;
    while (at + 1 < size) {
        if (bytes[at] != markerPrefix) {
            ++dataBytes;
            ++at;
            continue;
        }
        const unsigned char next = bytes[at + 1];
        if (next == 0x00) {
            ++dataBytes;
            at += 2;
        } else if (next == markerPrefix) {
            ++at;
        } else if (isStandalone(next)) {
            at += 2;
        } else {
            return at;
        }
    }
    if (at < size && bytes[at] != markerPrefix) {
        ++dataBytes;
    }
    return size;
}

// Reads a frame header into frame; false for one the decoder refuses itself.
bool readFrame(Frame& frame, const unsigned char* bytes, std::size_t size, std::size_t at)
{
    frame.height = (static_cast<unsigned>(byteAt(bytes, size, at + 1)) << 8) | byteAt(bytes, size, at + 2);
    frame.width = (static_cast<unsigned>(byteAt(bytes, size, at + 3)) << 8) | byteAt(bytes, size, at + 4);
    frame.components = byteAt(bytes, size, at + 5);
    if (frame.components < 1 || frame.components > 4 || frame.width == 0 || frame.height == 0) {
        return false;
    }
    for (unsigned c = 0; c < frame.components; ++c) {
        const unsigned char sampling = byteAt(bytes, size, at + 7 + 3 * c);
        frame.id[c] = byteAt(bytes, size, at + 6 + 3 * c);
        frame.horizontal[c] = sampling >> 4;
        frame.vertical[c] = sampling & 15u;
        if (frame.horizontal[c] < 1 || frame.horizontal[c] > 4 || frame.vertical[c] < 1 ||
            frame.vertical[c] > 4) {
            return false;
        }
        frame.maxHorizontal = std::max(frame.maxHorizontal, frame.horizontal[c]);
        frame.maxVertical = std::max(frame.maxVertical, frame.vertical[c]);
    }
    return true;
}

// What one scan of the frame costs and covers, added to the layout; false
// for a scan the decoder refuses itself.
bool countScan(JpegLayout& layout, const Frame& frame, bool covered[4], const unsigned char* bytes,
               std::size_t size, std::size_t at, unsigned long long dataBytes)
{
    const unsigned scanComponents = byteAt(bytes, size, at);
    if (scanComponents < 1 || scanComponents > frame.components) {
        return false;
    }
    unsigned members[4] = {};
    for (unsigned i = 0; i < scanComponents; ++i) {
        const unsigned char id = byteAt(bytes, size, at + 1 + 2 * i);
        unsigned c = 0;
        while (c < frame.components && frame.id[c] != id) {
            ++c;
        }
        if (c == frame.components) {
            return false;
        }
        members[i] = c;
    }
    // One component alone is coded block by block; several together MCU
    // by MCU, each MCU holding each one's sampling factors' worth.
    unsigned long long blocks = 0;
    if (scanComponents == 1) {
        blocks = componentBlocks(frame, members[0]);
    } else {
        const unsigned long long mcus = ceilDiv(frame.width, 8ull * frame.maxHorizontal) *
                                        ceilDiv(frame.height, 8ull * frame.maxVertical);
        for (unsigned i = 0; i < scanComponents; ++i) {
            blocks += mcus * frame.horizontal[members[i]] * frame.vertical[members[i]];
        }
    }
    const unsigned spectralStart = byteAt(bytes, size, at + 1 + 2 * scanComponents);
    const unsigned spectralEnd = std::min(63u, static_cast<unsigned>(byteAt(bytes, size, at + 2 + 2 * scanComponents)));
    const unsigned successiveHigh = byteAt(bytes, size, at + 3 + 2 * scanComponents) >> 4;
    const unsigned long long band = !frame.progressive ? 64 : spectralEnd >= spectralStart ? spectralEnd - spectralStart + 1 : 0;
    layout.coefficientVisits += band * blocks;
    // A Huffman code is at least a bit: every block of a sequential scan
    // and of a progressive DC scan carries one. AC scans may cover runs of
    // blocks with one code, so they bound nothing.
    if (!frame.progressive || spectralStart == 0) {
        if (8 * dataBytes < blocks) {
            layout.dataCoversFrame = false;
        }
        if (!frame.progressive || successiveHigh == 0) {
            for (unsigned i = 0; i < scanComponents; ++i) {
                covered[members[i]] = true;
            }
        }
    }
    return true;
}

} // namespace

JpegLayout readJpegLayout(const unsigned char* bytes, std::size_t size)
{
    JpegLayout layout;
    // The decoder takes fill bytes before the start-of-image marker too.
    std::size_t at = 0;
    if (size < 2 || bytes[0] != markerPrefix) {
        return layout;
    }
    while (at + 1 < size && bytes[at + 1] == markerPrefix) {
        ++at;
    }
    if (at + 1 >= size || bytes[at + 1] != startOfImage) {
        return layout;
    }
    layout.isJpeg = true;
    at += 2;
    TablesSeen tables;
    Frame frame;
    bool framesTaken = true; // false once the decoder would refuse the frame or a scan
    bool covered[4] = {false, false, false, false};
    while (at + 1 < size) {
        if (bytes[at] != markerPrefix) {
            ++at; // the decoder skips stray bytes between segments, so must we
            continue;
        }
        while (at + 1 < size && bytes[at + 1] == markerPrefix) {
            ++at; // fill bytes before a marker
        }
        if (at + 1 >= size) {
            break;
        }
        const unsigned char marker = bytes[at + 1];
        at += 2;
        if (marker == endOfImage) {
            break;
        }
        if (isStandalone(marker)) {
            continue;
        }
        const std::size_t length = (static_cast<std::size_t>(byteAt(bytes, size, at)) << 8) |
                                   byteAt(bytes, size, at + 1);
        if (length < 2) {
            break; // the decoder stops at such a segment
        }
        const std::size_t segment = at + 2; // the first byte after the length field
        at += length;
        if (marker == progressiveFrame) {
            tables.progressive = true;
        }
        if (marker == defineHuffmanTables && !tablesDefinedSoundly(tables, bytes, size, segment, length - 2)) {
            layout.huffmanTablesSound = false;
        }
        if (!frame.seen && (marker == 0xc0 || marker == 0xc1 || marker == progressiveFrame)) {
            frame.seen = true;
            frame.progressive = marker == progressiveFrame;
            framesTaken = readFrame(frame, bytes, size, segment);
        }
        if (marker != startOfScan) {
            continue;
        }
        if (!scanTablesDefined(tables, bytes, size, segment)) {
            layout.huffmanTablesSound = false;
        }
        unsigned long long dataBytes = 0;
        at = endOfEntropyData(bytes, size, at, dataBytes);
        if (frame.seen && framesTaken) {
            framesTaken = countScan(layout, frame, covered, bytes, size, segment, dataBytes);
        }
    }
    layout.width = static_cast<unsigned>(frame.width);
    layout.height = static_cast<unsigned>(frame.height);
    if (!frame.seen || !framesTaken) {
        layout.coefficientVisits = 0; // the decoder stops where the walk stopped counting
        return layout;
    }
    for (unsigned c = 0; c < frame.components; ++c) {
        if (!covered[c]) {
            layout.dataCoversFrame = false; // a component with no data at all
        }
        // Scans of several components code whole MCUs, their padding
        // blocks included; the decoder lays out and decodes those blocks
        // too, so they count as the image's own.
        const unsigned long long inMcus = ceilDiv(frame.width, 8ull * frame.maxHorizontal) *
                                          ceilDiv(frame.height, 8ull * frame.maxVertical) * frame.horizontal[c] *
                                          frame.vertical[c];
        layout.blocks += frame.components > 1 ? std::max(componentBlocks(frame, c), inMcus) : componentBlocks(frame, c);
    }
    return layout;
}

bool jpegDecodable(const JpegLayout& layout)
{
    return layout.huffmanTablesSound && layout.dataCoversFrame &&
           layout.coefficientVisits <= maxCoefficientVisitsPerBlock * layout.blocks;
}
