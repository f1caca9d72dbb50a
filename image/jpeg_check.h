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
