#include "image/jpeg_check.h"

#include <algorithm>
#include <vector>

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

// One marker segment as the decoder meets it. For a scan, the entropy-coded
// data that follows its header is counted too.
struct Segment {
    unsigned char marker = 0;
    std::size_t at = 0;     // the first byte after the length field
    std::size_t length = 0; // less the length field itself
    std::size_t dataBytes = 0;
};

// From the start of entropy-coded data to the next marker that is neither a
// stuffed zero, a fill byte nor a restart: where it ends, and how many bytes
// of data it holds (a stuffed 0xff counts once; fill bytes and restart
// markers not at all).
std::size_t endOfEntropyData(const unsigned char* bytes, std::size_t size, std::size_t at,
                             std::size_t& dataBytes)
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

// The file's segments, walked the way the decoder walks them, up to the end
// of the image or to what the decoder would stop at. Empty for a file that
// is not a JPEG.
std::vector<Segment> jpegSegments(const unsigned char* bytes, std::size_t size)
{
    std::vector<Segment> segments;
    // The decoder takes fill bytes before the start-of-image marker too.
    std::size_t at = 0;
    if (size < 2 || bytes[0] != markerPrefix) {
        return segments;
    }
    while (at + 1 < size && bytes[at + 1] == markerPrefix) {
        ++at;
    }
    if (at + 1 >= size || bytes[at + 1] != startOfImage) {
        return segments;
    }
    at += 2;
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
        Segment segment{marker, at + 2, length - 2};
        at += length;
        if (marker == startOfScan) {
            at = endOfEntropyData(bytes, size, at, segment.dataBytes);
        }
        segments.push_back(segment);
    }
    return segments;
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

} // namespace

bool jpegHuffmanTablesSound(const unsigned char* bytes, std::size_t size)
{
    TablesSeen seen;
    for (const Segment& segment : jpegSegments(bytes, size)) {
        if (segment.marker == progressiveFrame) {
            seen.progressive = true;
        }
        if (segment.marker == defineHuffmanTables &&
            !tablesDefinedSoundly(seen, bytes, size, segment.at, segment.length)) {
            return false;
        }
        if (segment.marker == startOfScan && !scanTablesDefined(seen, bytes, size, segment.at)) {
            return false;
        }
    }
    return true;
}

bool jpegDataCoversFrame(const unsigned char* bytes, std::size_t size)
{
    Frame frame;
    unsigned long long visits = 0;
    bool covered[4] = {false, false, false, false};
    for (const Segment& segment : jpegSegments(bytes, size)) {
        const std::size_t at = segment.at;
        if (!frame.seen && (segment.marker == 0xc0 || segment.marker == 0xc1 || segment.marker == progressiveFrame)) {
            frame.seen = true;
            frame.progressive = segment.marker == progressiveFrame;
            frame.height = (static_cast<unsigned>(byteAt(bytes, size, at + 1)) << 8) | byteAt(bytes, size, at + 2);
            frame.width = (static_cast<unsigned>(byteAt(bytes, size, at + 3)) << 8) | byteAt(bytes, size, at + 4);
            frame.components = byteAt(bytes, size, at + 5);
            if (frame.components < 1 || frame.components > 4 || frame.width == 0 || frame.height == 0) {
                return true; // the decoder refuses such a frame itself
            }
            for (unsigned c = 0; c < frame.components; ++c) {
                const unsigned char sampling = byteAt(bytes, size, at + 7 + 3 * c);
                frame.id[c] = byteAt(bytes, size, at + 6 + 3 * c);
                frame.horizontal[c] = sampling >> 4;
                frame.vertical[c] = sampling & 15u;
                if (frame.horizontal[c] < 1 || frame.horizontal[c] > 4 || frame.vertical[c] < 1 ||
                    frame.vertical[c] > 4) {
                    return true;
                }
                frame.maxHorizontal = std::max(frame.maxHorizontal, frame.horizontal[c]);
                frame.maxVertical = std::max(frame.maxVertical, frame.vertical[c]);
            }
            continue;
        }
        if (segment.marker != startOfScan || !frame.seen) {
            continue;
        }
        const unsigned scanComponents = byteAt(bytes, size, at);
        if (scanComponents < 1 || scanComponents > frame.components) {
            return true; // the decoder refuses such a scan itself
        }
        unsigned members[4] = {};
        for (unsigned i = 0; i < scanComponents; ++i) {
            const unsigned char id = byteAt(bytes, size, at + 1 + 2 * i);
            unsigned c = 0;
            while (c < frame.components && frame.id[c] != id) {
                ++c;
            }
            if (c == frame.components) {
                return true;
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
        visits += blocks;
        const unsigned spectralStart = byteAt(bytes, size, at + 1 + 2 * scanComponents);
        const unsigned successiveHigh = byteAt(bytes, size, at + 3 + 2 * scanComponents) >> 4;
        // A Huffman code is at least a bit: every block of a sequential scan
        // and of a progressive DC scan carries one. AC scans may cover runs of
        // blocks with one code, so they bound nothing.
        if (!frame.progressive || spectralStart == 0) {
            if (8ull * segment.dataBytes < blocks) {
                return false;
            }
            if (!frame.progressive || successiveHigh == 0) {
                for (unsigned i = 0; i < scanComponents; ++i) {
                    covered[members[i]] = true;
                }
            }
        }
    }
    if (!frame.seen) {
        return true;
    }
    unsigned long long imageBlocks = 0;
    for (unsigned c = 0; c < frame.components; ++c) {
        if (!covered[c]) {
            return false; // a component with no data at all
        }
        imageBlocks += componentBlocks(frame, c);
    }
    return visits <= maxScanVisitsPerBlock * imageBlocks;
}
