#pragma once

#include <cstddef>

// Two faults of the decoder's JPEG reader that a crafted file reaches: it
// writes past its 256-symbol Huffman tables when a table's counts sum to
// more, and it decodes a scan with a table that no segment defined, reading
// memory it never initialised. Walks the file's markers the way the decoder
// does (every scan of a progressive file included) and reports whether both
// are ruled out. Files that are not JPEGs pass; a truncated file is judged
// on what is there.
bool jpegHuffmanTablesSound(const unsigned char* bytes, std::size_t size);

// A few kilobytes may declare a frame of 16384 x 16384 and end: the decoder
// then fills in zeros and builds the whole image, and a progressive file
// can make it walk every block once per scan for as many scans as it likes.
// Whether the file's data could hold the image it declares: every component
// is coded by some scan, the data of each sequential scan and each
// progressive DC scan holds at least a bit per block it codes, and the scans
// together visit no more than maxScanVisitsPerBlock times the image's blocks.
// Checked on the markers alone, before anything is allocated; files that
// are not JPEGs, or whose frame the decoder refuses itself, pass.
bool jpegDataCoversFrame(const unsigned char* bytes, std::size_t size);

// Real encoders' progressive scripts visit each block about 5 to 10 times.
constexpr unsigned long long maxScanVisitsPerBlock = 32;
