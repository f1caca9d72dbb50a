// The desktop's inflate of a PNG's data: the decoder's one call for it.
// The viewer loads whatever image files it finds in resources/, so data
// that could hold more deflate blocks than an honest file's is inflated by
// zlib, which counts them.
#include <climits>
#include <cstdint>

#include <stb/stb_image.h>
#include <zlib.h>

#include "image/decoder_memory.h"
#include "image/png_inflate.h"

namespace {

// zlib's allocations, counted with the decoder's.
voidpf zlibAllocate(voidpf, uInt items, uInt size)
{
    const std::size_t bytes = static_cast<std::size_t>(items) * size;
    return allocateForDecoder(bytes);
}

void zlibRelease(voidpf, voidpf block)
{
    releaseForDecoder(block);
}

// The two bytes in front of a PNG's deflate data, checked as the decoder
// checks them: method 8, no preset dictionary, the check bits right. The
// window size and the checksum after the data are not read.
bool zlibHeaderTaken(const unsigned char* header)
{
    return (header[0] * 256u + header[1]) % 31 == 0 && (header[1] & 32) == 0 && (header[0] & 15) == 8;
}

// Room for at least one byte more, by doubling, as the decoder's own
// inflater makes it; false past 4 GiB (it counts in 32 bits) or the budget.
bool grown(unsigned char*& out, std::size_t& capacity)
{
    if (capacity > UINT_MAX / 2) {
        return false;
    }
    const std::size_t limit = capacity > 0 ? capacity * 2 : 1;
    void* bigger = reallocateForDecoder(out, limit);
    if (bigger == nullptr) {
        return false;
    }
    out = static_cast<unsigned char*>(bigger);
    capacity = limit;
    return true;
}

// zlib's inflate of the deflate data into out (capacity bytes, grown as
// needed), stopping at each block's end to count it; the bytes inflated,
// or false when the data does not inflate, ends early, or holds more
// blocks than an honest encoder writes.
bool inflatedByZlib(const unsigned char* data, std::size_t length, unsigned long long rows, unsigned char*& out,
                    std::size_t& capacity, std::size_t& produced)
{
    z_stream stream{};
    stream.zalloc = zlibAllocate;
    stream.zfree = zlibRelease;
    if (inflateInit2(&stream, -15) != Z_OK) {
        return false;
    }
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(length); // at most INT_MAX: the decoder counts it in an int
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(capacity);
    unsigned long long blocks = 0;
    bool sound = true;
    for (;;) {
        // Called even with no input left: zlib tells of the stream's end
        // only on the call after the final block.
        const int result = inflate(&stream, Z_BLOCK);
        produced = static_cast<std::size_t>(stream.next_out - out);
        // Just past a block's end: zlib stops there once for each block.
        if ((stream.data_type & 128) != 0 && ++blocks > honestPngBlocks(produced, rows)) {
            sound = false;
            break;
        }
        if (result == Z_STREAM_END) {
            break;
        }
        if (result == Z_BUF_ERROR && stream.avail_out == 0) {
            // More data than the header's image: as the decoder takes it,
            // while its buffer may grow.
            if (!grown(out, capacity)) {
                sound = false;
                break;
            }
            stream.next_out = out + produced;
            stream.avail_out = static_cast<uInt>(capacity - produced);
            continue;
        }
        if (result != Z_OK) {
            sound = false; // damaged, or cut short
            break;
        }
    }
    inflateEnd(&stream);
    return sound;
}

} // namespace

// The decoder's one call to inflate a PNG's data: buffer holds its IDAT
// chunks' bytes, whole; initialSize is the decoder's guess from the
// header (short of an interlaced image's data); parseHeader is 0 for an
// iPhone's CgBI file, whose data is raw deflate. Returns memory of the
// decoder's, which it releases.
extern "C" char* stbi_zlib_decode_malloc_guesssize_headerflag(const char* buffer, int len, int initialSize,
                                                              int* outlen, int parseHeader)
{
    const PngDataSize size = pngDataBeingInflated(initialSize);
    if (len < 0 || initialSize < 0 || size.bytes > UINT_MAX) {
        return nullptr; // past what the decoder counts, as its own inflater refuses it
    }
    const auto* data = reinterpret_cast<const unsigned char*>(buffer);
    const auto length = static_cast<std::size_t>(len);
    if (mostDeflateBlocks(length) <= honestPngBlocks(size.bytes, size.rows)) {
        // Too short for more blocks than an honest file's: the decoder's
        // own inflater, the quicker on long runs.
        return pngDataInflatedByTheDecoder(buffer, len, initialSize, outlen, parseHeader);
    }
    if (parseHeader != 0) {
        if (length < 2 || !zlibHeaderTaken(data)) {
            return nullptr;
        }
        data += 2;
    }
    std::size_t capacity = static_cast<std::size_t>(size.bytes);
    auto* out = static_cast<unsigned char*>(allocateForDecoder(capacity));
    std::size_t produced = 0;
    if (out == nullptr ||
        !inflatedByZlib(data, length - (parseHeader != 0 ? 2 : 0), size.rows, out, capacity, produced)) {
        releaseForDecoder(out);
        return nullptr;
    }
    // The decoder reads the count back as 32 bits unsigned.
    *outlen = static_cast<int>(static_cast<std::uint32_t>(produced));
    return reinterpret_cast<char*>(out);
}
