#pragma once

#include <cstddef>

// What a JPEG's markers say, read in one pass the way the decoder walks
// them (every scan of a progressive file included), keeping counts only.
struct JpegLayout {
    // The file starts, after any fill bytes, with the start-of-image marker.
    bool isJpeg = false;
    // The size of its first baseline, extended or progressive frame; 0 x 0
    // without one.
    unsigned width = 0;
    unsigned height = 0;
    // Two faults of the decoder that a crafted file reaches are ruled out:
    // it writes past its 256-symbol Huffman tables when a table's counts sum
    // to more, and it decodes a scan with a table no segment defined,
    // reading memory it never initialised.
    bool huffmanTablesSound = true;
    // The data could hold the image the frame declares: every component is
    // coded by some scan, and the data of each sequential scan and each
    // first progressive DC scan holds at least a bit per block it codes. A
    // few kilobytes may otherwise declare 16384 x 16384 pixels and end.
    bool dataCoversFrame = true;
    // The decoder's work: for each scan, the coefficients of its band (all
    // 64 for a sequential scan) over every block it codes; and the image's
    // blocks, over all its components, with the padding blocks of whole
    // MCUs where a frame has several.
    unsigned long long coefficientVisits = 0;
    unsigned long long blocks = 0;
};

JpegLayout readJpegLayout(const unsigned char* bytes, std::size_t size);

// Real encoders' progressive scripts visit each coefficient of a block at
// most three times (libjpeg's default, the heaviest, 191 visits a block of
// grey); one coefficient a scan visits it once. A third more than the
// heaviest, rounded up to four whole passes over every block.
constexpr unsigned long long maxCoefficientVisitsPerBlock = 4 * 64;

// Whether the decoder may be given the file: its tables are sound, its data
// covers its frame, and its scans' work stays within
// maxCoefficientVisitsPerBlock for each of the image's blocks. Files the
// decoder refuses itself, with a frame or a scan it does not take, pass.
bool jpegDecodable(const JpegLayout& layout);
