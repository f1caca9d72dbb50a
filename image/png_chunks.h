#pragma once

#include <cstddef>
#include <vector>

// A zero-length IDAT chunk is legal PNG, but the decoder copies its zero
// bytes to a buffer it has not allocated yet when such a chunk comes first,
// which is undefined behaviour. When the bytes are a PNG with any empty IDAT
// chunks, fills out with the same file less those chunks and returns true;
// the decoder does not check CRCs, and every other byte stays as it was.
// Anything that is not a well-formed run of chunks is copied as it stands.
bool copiedWithoutEmptyPngDataChunks(const unsigned char* bytes, std::size_t size,
                               std::vector<unsigned char>& out);
