#pragma once

#include <cstddef>

// The decoder trusts a JPEG's Huffman table counts and writes past its
// 256-symbol tables when they sum to more. Walks the file's markers (every
// scan of a progressive file included) and reports whether each table fits.
// Files that are not JPEGs pass; a truncated file is judged on what is there.
bool jpegHuffmanTablesFit(const unsigned char* bytes, std::size_t size);
