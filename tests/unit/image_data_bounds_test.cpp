// The checks that keep files whose data is far too short (JPEG) or far too
// long (PNG) for the image they declare from the decoder.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "image/decode_image.h"
#include "image/jpeg_check.h"
#include "image/png_data_bound.h"
#include "support/decoding.h"
#include "support/image_files.h"
#include "support/scratch_files.h"

namespace {

const std::string repo = KESTROVALIM_SOURCE_DIR;

bool covers(const std::string& jpeg)
{
    return jpegDataCoversFrame(data(jpeg), jpeg.size());
}

bool fits(const std::string& png)
{
    return pngDataFitsHeader(data(png), png.size());
}

// JPEG markers alone, enough for the checks (which read no Huffman codes).
std::string segment(unsigned char marker, const std::string& payload)
{
    const size_t length = payload.size() + 2;
    return std::string("\xff") + static_cast<char>(marker) + static_cast<char>(length >> 8) +
           static_cast<char>(length & 0xff) + payload;
}

struct Component {
    char id;
    unsigned char sampling; // horizontal << 4 | vertical
};

std::string frame(unsigned char marker, unsigned width, unsigned height, const std::vector<Component>& components)
{
    std::string payload = "\x08";
    payload += static_cast<char>(height >> 8);
    payload += static_cast<char>(height & 0xff);
    payload += static_cast<char>(width >> 8);
    payload += static_cast<char>(width & 0xff);
    payload += static_cast<char>(components.size());
    for (const Component& c : components) {
        payload += c.id;
        payload += static_cast<char>(c.sampling);
        payload += '\0';
    }
    return segment(marker, payload);
}

// A scan of the named components, then its entropy-coded data.
std::string scan(const std::string& ids, int spectralStart, int spectralEnd, int approximation,
                 const std::string& entropyData)
{
    std::string payload(1, static_cast<char>(ids.size()));
    for (const char id : ids) {
        payload += id;
        payload += '\0';
    }
    payload += static_cast<char>(spectralStart);
    payload += static_cast<char>(spectralEnd);
    payload += static_cast<char>(approximation);
    return segment(0xda, payload) + entropyData;
}

std::string jpeg(const std::string& body)
{
    return "\xff\xd8" + body + "\xff\xd9";
}

const std::vector<Component> grey = {{1, 0x11}};
const std::vector<Component> yCbCr420 = {{1, 0x22}, {2, 0x11}, {3, 0x11}};

std::string bytesOf(size_t n)
{
    return std::string(n, '\x5a');
}

const std::string stuffedFf("\xff\x00", 2);

// Scanlines of filter byte 0 and a pattern, as the header implies them.
std::string rawScanlines(unsigned width, unsigned height, int bytesPerPixel)
{
    std::string raw;
    for (unsigned y = 0; y < height; ++y) {
        raw += '\0';
        for (unsigned x = 0; x < width * static_cast<unsigned>(bytesPerPixel); ++x) {
            raw += static_cast<char>((x * 7 + y * 13) % 251);
        }
    }
    return raw;
}

} // namespace

TEST(JpegDataBound, EachScanHoldsAtLeastABitForEachBlockItCodes)
{
    const struct {
        const char* what;
        std::string file;
        bool covers;
    } cases[] = {
        // 64 x 64 grey: 64 blocks, so 8 bytes.
        {"8 bytes for 64 blocks", jpeg(frame(0xc0, 64, 64, grey) + scan("\x01", 0, 63, 0, bytesOf(8))), true},
        {"7 bytes for 64 blocks", jpeg(frame(0xc0, 64, 64, grey) + scan("\x01", 0, 63, 0, bytesOf(7))), false},
        {"a stuffed 0xff counts once",
         jpeg(frame(0xc0, 64, 64, grey) + scan("\x01", 0, 63, 0, bytesOf(6) + stuffedFf)), false},
        {"a stuffed 0xff among 8 data bytes",
         jpeg(frame(0xc0, 64, 64, grey) + scan("\x01", 0, 63, 0, bytesOf(7) + stuffedFf)), true},
        {"a restart marker is not data",
         jpeg(frame(0xc0, 64, 64, grey) + scan("\x01", 0, 63, 0, bytesOf(4) + "\xff\xd0" + bytesOf(3))), false},
        {"8 data bytes around a restart marker",
         jpeg(frame(0xc0, 64, 64, grey) + scan("\x01", 0, 63, 0, bytesOf(4) + "\xff\xd0" + bytesOf(4))), true},
        {"fill bytes are not data",
         jpeg(frame(0xc0, 64, 64, grey) + scan("\x01", 0, 63, 0, bytesOf(7) + "\xff\xff")), false},
        {"extended sequential frames are held to it too",
         jpeg(frame(0xc1, 64, 64, grey) + scan("\x01", 0, 63, 0, bytesOf(7))), false},
        // 17 x 9 grey: 3 x 2 partial blocks.
        {"partial blocks count whole", jpeg(frame(0xc0, 17, 9, grey) + scan("\x01", 0, 63, 0, bytesOf(1))), true},
        {"no data at all", jpeg(frame(0xc0, 17, 9, grey) + scan("\x01", 0, 63, 0, "")), false},
        // 32 x 32 in 4:2:0, interleaved: 4 MCUs of 4 + 1 + 1 blocks = 24 blocks, 3 bytes.
        {"interleaved, 3 bytes for 24 blocks",
         jpeg(frame(0xc0, 32, 32, yCbCr420) + scan("\x01\x02\x03", 0, 63, 0, bytesOf(3))), true},
        {"interleaved, 2 bytes for 24 blocks",
         jpeg(frame(0xc0, 32, 32, yCbCr420) + scan("\x01\x02\x03", 0, 63, 0, bytesOf(2))), false},
        // Alone, Y has 16 blocks and each chroma component 4.
        {"one component a scan",
         jpeg(frame(0xc0, 32, 32, yCbCr420) + scan("\x01", 0, 63, 0, bytesOf(2)) +
              scan("\x02", 0, 63, 0, bytesOf(1)) + scan("\x03", 0, 63, 0, bytesOf(1))),
         true},
        {"one component a scan, Y short",
         jpeg(frame(0xc0, 32, 32, yCbCr420) + scan("\x01", 0, 63, 0, bytesOf(1)) +
              scan("\x02", 0, 63, 0, bytesOf(1)) + scan("\x03", 0, 63, 0, bytesOf(1))),
         false},
        {"a component no scan codes",
         jpeg(frame(0xc0, 32, 32, yCbCr420) + scan("\x01", 0, 63, 0, bytesOf(2)) +
              scan("\x02", 0, 63, 0, bytesOf(1))),
         false},
        {"a frame and no scan", jpeg(frame(0xc0, 16384, 16384, grey)), false},
        // Progressive: DC scans need the bit per block, AC scans do not.
        {"progressive, DC whole and AC tiny",
         jpeg(frame(0xc2, 64, 64, grey) + scan("\x01", 0, 0, 0, bytesOf(8)) + scan("\x01", 1, 63, 0, bytesOf(1))),
         true},
        {"progressive, DC short",
         jpeg(frame(0xc2, 64, 64, grey) + scan("\x01", 0, 0, 0, bytesOf(7)) + scan("\x01", 1, 63, 0, bytesOf(64))),
         false},
        {"progressive, a DC refinement short",
         jpeg(frame(0xc2, 64, 64, grey) + scan("\x01", 0, 0, 1, bytesOf(8)) + scan("\x01", 0, 0, 0x10, bytesOf(7))),
         false},
        {"progressive, only a DC refinement",
         jpeg(frame(0xc2, 64, 64, grey) + scan("\x01", 0, 0, 0x10, bytesOf(8))), false},
        {"a marker of its own between segments is passed over",
         jpeg(frame(0xc0, 64, 64, grey) + "\xff\x01" + scan("\x01", 0, 63, 0, bytesOf(7))), false},
        {"sampling factors the decoder refuses itself", jpeg(frame(0xc0, 64, 64, {{1, 0x51}})), true},
        {"a scan of no components, which the decoder refuses itself",
         jpeg(frame(0xc0, 64, 64, grey) + scan("", 0, 63, 0, "")), true},
        {"a scan of a component the frame lacks, which the decoder refuses itself",
         jpeg(frame(0xc0, 64, 64, grey) + scan("\x07", 0, 63, 0, "")), true},
        // Block rows and columns counted in eights of pixels, past a byte's
        // worth of size too.
        {"72 rows are 9 rows of blocks", jpeg(frame(0xc0, 8, 72, grey) + scan("\x01", 0, 63, 0, bytesOf(1))), false},
        {"264 rows, 33 bytes", jpeg(frame(0xc0, 64, 264, grey) + scan("\x01", 0, 63, 0, bytesOf(33))), true},
        {"264 rows, 32 bytes", jpeg(frame(0xc0, 64, 264, grey) + scan("\x01", 0, 63, 0, bytesOf(32))), false},
        {"264 columns, 32 bytes", jpeg(frame(0xc0, 264, 64, grey) + scan("\x01", 0, 63, 0, bytesOf(32))), false},
        // An empty segment (length 2) is legal, and the walk goes on past it.
        {"an empty segment between the frame and the scan",
         jpeg(frame(0xc0, 64, 64, grey) + segment(0xe1, "") + scan("\x01", 0, 63, 0, bytesOf(8))), true},
        {"a frame of one row and no scan", jpeg(frame(0xc0, 64, 1, grey)), false},
        // Four components and sampling factors of 3 and 4 are the format's
        // own, and held to the same bound.
        {"four components, data short",
         jpeg(frame(0xc0, 64, 64, {{1, 0x11}, {2, 0x11}, {3, 0x11}, {4, 0x11}}) +
              scan("\x01\x02\x03\x04", 0, 63, 0, bytesOf(31))),
         false},
        {"a horizontal factor of 3, data short", jpeg(frame(0xc0, 64, 64, {{1, 0x31}}) + scan("\x01", 0, 63, 0, bytesOf(7))),
         false},
        {"a vertical factor of 4, data short", jpeg(frame(0xc0, 64, 64, {{1, 0x14}}) + scan("\x01", 0, 63, 0, bytesOf(7))),
         false},
        {"sampling factors of 5, which the decoder refuses itself", jpeg(frame(0xc0, 64, 64, {{1, 0x15}})), true},
        // 40 x 40 in 4:2:0, a component a scan: Y alone is 5 x 5 blocks, not
        // 3 x 3 MCUs of 4; each chroma component 3 x 3.
        {"one component a scan counts its own blocks, not MCUs",
         jpeg(frame(0xc0, 40, 40, yCbCr420) + scan("\x01", 0, 63, 0, bytesOf(4)) +
              scan("\x02", 0, 63, 0, bytesOf(2)) + scan("\x03", 0, 63, 0, bytesOf(2))),
         true},
        {"the first component coded by no scan",
         jpeg(frame(0xc0, 32, 32, yCbCr420) + scan("\x02", 0, 63, 0, bytesOf(1)) + scan("\x03", 0, 63, 0, bytesOf(1))),
         false},
        {"progressive, a first DC scan of low bit 8",
         jpeg(frame(0xc2, 64, 64, grey) + scan("\x01", 0, 0, 0x08, bytesOf(8))), true},
        {"data that runs to the end of the file", "\xff\xd8" + frame(0xc0, 64, 64, grey) + scan("\x01", 0, 63, 0, bytesOf(8)),
         true},
        {"data too short that runs to the end of the file",
         "\xff\xd8" + frame(0xc0, 64, 64, grey) + scan("\x01", 0, 63, 0, bytesOf(7)), false},
        {"not a JPEG", "\x89PNG\r\n\x1a\n", true},
        {"a frame the decoder refuses itself", jpeg(frame(0xc0, 0, 64, grey)), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(covers(c.file), c.covers) << c.what;
    }
}

TEST(JpegDataBound, ScansMayVisitEachBlockThirtyTwoTimesAndNoMore)
{
    // 64 x 64 grey, 64 blocks: one DC scan, then AC scans of a byte each.
    std::string body = frame(0xc2, 64, 64, grey) + scan("\x01", 0, 0, 0, bytesOf(8));
    for (int i = 0; i < 31; ++i) {
        body += scan("\x01", 1, 63, 0, bytesOf(1));
    }
    EXPECT_TRUE(covers(jpeg(body))) << "32 visits a block";
    body += scan("\x01", 1, 63, 0, bytesOf(1));
    EXPECT_FALSE(covers(jpeg(body))) << "33 visits a block";
    // One block: 32 visits, and then 33.
    std::string one = frame(0xc2, 8, 8, grey) + scan("\x01", 0, 0, 0, bytesOf(1));
    for (int i = 0; i < 31; ++i) one += scan("\x01", 1, 63, 0, bytesOf(1));
    EXPECT_TRUE(covers(jpeg(one))) << "32 visits of the one block";
    one += scan("\x01", 1, 63, 0, bytesOf(1));
    EXPECT_FALSE(covers(jpeg(one))) << "33 visits of the one block";
}

TEST(JpegDataBound, RealFilesLoadAndTheirCutDownSizeUpCopiesAreRefused)
{
    for (const char* path : {"/resources/image_icon1.jpg", "/tests/fixtures/progressive.jpg",
                             "/tests/fixtures/wide_progressive.jpg"}) {
        SCOPED_TRACE(path);
        const std::string real = readFile(repo + path);
        EXPECT_TRUE(covers(real));
        EXPECT_TRUE(decodes(real, 3)) << "a real encoder's file loads";
        // A few hundred bytes that declare 16384 x 16384 pixels, then end.
        const std::string hostile = cutIntoFirstScan(withFrameSize(real, 16384, 16384), 300);
        EXPECT_LT(hostile.size(), 2500u);
        EXPECT_FALSE(covers(hostile));
        EXPECT_FALSE(decodes(hostile, 3));
    }
}

TEST(PngDataBound, TheHeaderImpliesRowsOfAFilterByteAndPackedSamples)
{
    const struct {
        unsigned width, height;
        int bitDepth, colourType;
        bool interlaced;
        unsigned long long size;
    } cases[] = {
        {1, 1, 8, 6, false, 5},
        {16384, 2048, 8, 6, false, 134219776},
        {10, 3, 1, 0, false, 9},   // 10 one-bit samples: 2 bytes a row
        {3, 2, 16, 2, false, 38},  // 6 bytes a pixel
        {5, 1, 2, 3, false, 3},    // 2-bit palette indices
        {7, 4, 8, 4, false, 60},   // grey and alpha
        {8, 8, 8, 6, true, 271},   // the seven passes: 1x1, 1x1, 2x1, 2x2, 4x2, 4x4, 8x4
        {1, 1, 8, 6, true, 5},     // only the first pass has pixels
        {3, 3, 8, 0, true, 15},    // passes 1 and 4 of 1x1, 5 of 2x1, 6 of 1x2, 7 of 3x1
        {8, 3, 8, 0, true, 31},    // 1x1, 1x1, none, 2x1, 4x1, 4x2, 8x1
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pngInflatedSize(c.width, c.height, c.bitDepth, c.colourType, c.interlaced), c.size)
            << c.width << "x" << c.height << " depth " << c.bitDepth << " type " << c.colourType
            << (c.interlaced ? " interlaced" : "");
    }
}

TEST(PngDataBound, DataOfEveryKindOfDeflateFitsWhenItInflatesToTheHeaderAndNoMore)
{
    const unsigned width = 97, height = 61;
    const std::string raw = rawScanlines(width, height, 4);
    const struct {
        int level, strategy;
    } kinds[] = {{0, Z_DEFAULT_STRATEGY}, {1, Z_DEFAULT_STRATEGY}, {6, Z_DEFAULT_STRATEGY},
                 {9, Z_DEFAULT_STRATEGY}, {6, Z_FILTERED},         {6, Z_HUFFMAN_ONLY},
                 {6, Z_RLE},              {6, Z_FIXED}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE("level " + std::to_string(kind.level) + ", strategy " + std::to_string(kind.strategy));
        const std::string exact = zlibCompressed(raw, kind.level, kind.strategy);
        EXPECT_TRUE(fits(pngWithData(width, height, 8, 6, false, exact)));
        EXPECT_TRUE(decodes(pngWithData(width, height, 8, 6, false, exact), 4));
        EXPECT_FALSE(fits(pngWithData(width, height, 8, 6, false,
                                      zlibCompressed(raw + '\0', kind.level, kind.strategy))))
            << "one byte more than the header implies";
        EXPECT_TRUE(fits(pngWithData(width, height, 8, 6, false,
                                     zlibCompressed(raw.substr(1), kind.level, kind.strategy))))
            << "less is the decoder's to refuse";
        EXPECT_FALSE(fits(pngWithData(width, height, 8, 6, false, exact.substr(0, exact.size() / 2))))
            << "data that stops before its end does not inflate";
    }
    // Interlaced: the seven passes' rows.
    const unsigned long long interlacedSize = pngInflatedSize(13, 7, 1, 0, true);
    const std::string passes(static_cast<size_t>(interlacedSize), '\0');
    EXPECT_TRUE(fits(pngWithData(13, 7, 1, 0, true, zlibCompressed(passes, 6, Z_DEFAULT_STRATEGY))));
    EXPECT_TRUE(decodes(pngWithData(13, 7, 1, 0, true, zlibCompressed(passes, 6, Z_DEFAULT_STRATEGY)), 4));
    EXPECT_FALSE(fits(pngWithData(13, 7, 1, 0, true, zlibCompressed(passes + '\0', 6, Z_DEFAULT_STRATEGY))));
    // The project's own image, as its encoder wrote it.
    EXPECT_TRUE(fits(readFile(repo + "/resources/image_icon2_w_transparency.png")));
}

TEST(PngDataBound, DataThatDoesNotInflateIsRefused)
{
    const std::string raw = rawScanlines(4, 4, 4);
    const std::string good = zlibCompressed(raw, 6, Z_DEFAULT_STRATEGY);
    std::string badHeader = good;
    badHeader[1] = static_cast<char>(badHeader[1] ^ 1); // the header's check fails
    std::string presetDictionary = "\x78\xbb" + good.substr(2); // FDICT set
    std::string otherMethod = "\x79\x18" + good.substr(2);      // method 9, its check right
    // A stored block whose length and its complement disagree.
    const std::string badStored = std::string("\x78\x01\x01\x05\x00\xfb\xff", 7) + raw.substr(0, 5);
    const struct {
        const char* what;
        std::string data;
    } cases[] = {
        {"a bad zlib header", badHeader},
        {"a preset dictionary", presetDictionary},
        {"a compression method other than 8", otherMethod},
        {"a stored block's length not matched by its complement", badStored},
        {"reserved block type 3", std::string("\x78\x01\x07", 3)},
        {"nothing after the zlib header", std::string("\x78\x01", 2)},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(fits(pngWithData(4, 4, 8, 6, false, c.data))) << c.what;
    }
    EXPECT_TRUE(fits(pngWithData(4, 4, 8, 6, false, good)));
}

TEST(PngDataBound, AnInflateBombIsRefusedBeforeTheDecoderInflatesIt)
{
    // 1 x 1 declared; the data inflates to 64 MiB.
    const std::string bomb =
        pngWithData(1, 1, 8, 6, false, zlibCompressed(std::string(64u << 20, '\0'), 9, Z_DEFAULT_STRATEGY));
    EXPECT_LT(bomb.size(), 100000u);
    EXPECT_FALSE(fits(bomb));
    EXPECT_FALSE(decodes(bomb, 4));
    // Split over many IDAT chunks, as encoders write it, it is the same.
    EXPECT_FALSE(fits(withDataChunks(bomb, "dddddddd")));
}

TEST(PngDataBound, AChunkOfMoreThan16MiBIsReadWhole)
{
    // 4096 x 4096 grey, stored: one IDAT chunk of 16.8 MB, its length's top
    // byte not zero.
    const std::string raw(static_cast<size_t>(pngInflatedSize(4096, 4096, 8, 0, false)), '\0');
    const std::string data = zlibCompressed(raw, 0, Z_DEFAULT_STRATEGY);
    ASSERT_GE(data.size(), 1u << 24);
    EXPECT_TRUE(fits(pngWithData(4096, 4096, 8, 0, false, data)));
    EXPECT_FALSE(fits(pngWithData(4096, 4095, 8, 0, false, data)));
}

TEST(PngDataBound, AWholeLargeImageStillLoads)
{
    const unsigned width = 16384, height = 2048;
    std::string raw = rawScanlines(width, 1, 4);
    const std::string row = raw;
    for (unsigned y = 1; y < height; ++y) {
        raw += row;
    }
    const std::string png = pngWithData(width, height, 8, 6, false, zlibCompressed(raw, 1, Z_DEFAULT_STRATEGY));
    EXPECT_TRUE(fits(png));
    EXPECT_TRUE(decodes(png, 4));
}

TEST(ImageDataBounds, TheFuzzersHostileSeedsAreRefused)
{
    for (const char* name : {"jpeg_truncated_16384_square.jpg", "jpeg_progressive_truncated_16384_square.jpg",
                             "png_data_past_its_header.png"}) {
        const std::string bytes = readFile(repo + "/tests/fixtures/fuzz/seeds/" + name);
        EXPECT_FALSE(decodes(bytes, 3)) << name;
        EXPECT_FALSE(decodes(bytes, 4)) << name;
    }
}

namespace {

// DEFLATE data written bit by bit: fields low bit first, Huffman codes high
// bit first, as the format packs them.
struct BitWriter {
    std::string bytes;
    int used = 8;

    void bit(unsigned b)
    {
        if (used == 8) {
            bytes += '\0';
            used = 0;
        }
        bytes.back() = static_cast<char>(static_cast<unsigned char>(bytes.back()) | ((b & 1u) << used++));
    }
    void field(unsigned value, int count)
    {
        for (int i = 0; i < count; ++i) bit(value >> i);
    }
    void code(unsigned value, int count)
    {
        for (int i = count - 1; i >= 0; --i) bit(value >> i);
    }
};

// zlib's header, then the header of a block: the last or not, of the fixed
// code (1) or a dynamic one (2).
BitWriter zlibBlock(bool last, unsigned type)
{
    BitWriter out;
    out.field(0x78, 8);
    out.field(0x01, 8);
    out.field(last ? 1 : 0, 1);
    out.field(type, 2);
    return out;
}

// The fixed code's literal and length symbols.
void fixedSymbol(BitWriter& out, unsigned symbol)
{
    if (symbol < 144) out.code(0x30 + symbol, 8);
    else if (symbol < 256) out.code(0x190 + symbol - 144, 9);
    else if (symbol < 280) out.code(symbol - 256, 7);
    else out.code(0xc0 + symbol - 280, 8);
}

// zlib's header, then one final block of the fixed code.
BitWriter fixedBlock()
{
    return zlibBlock(true, 1);
}

// zlib's header, then one final block of a dynamic code whose code-length
// code gives one bit each to the two symbols named (in the format's order
// 16, 17, 18, 0).
BitWriter dynamicBlock(unsigned literals, unsigned distances, int firstSymbol, int secondSymbol)
{
    BitWriter out = zlibBlock(true, 2); // the last block, of the dynamic code
    out.field(literals - 257, 5);
    out.field(distances - 1, 5);
    out.field(0, 4); // four code-length lengths: for 16, 17, 18 and 0
    const int order[4] = {16, 17, 18, 0};
    for (const int symbol : order) out.field(symbol == firstSymbol || symbol == secondSymbol ? 1 : 0, 3);
    return out;
}

// A 3 x 1 RGB image: the header allows 10 bytes.
bool fitsSmallImage(const std::string& data)
{
    return fits(pngWithData(3, 1, 8, 2, false, data));
}

} // namespace

TEST(PngDataBound, EachFaultOfACodedBlockIsRefused)
{
    // Each with a proper end after the fault, which must not save it.
    BitWriter lengthPastTheLast = fixedBlock();
    fixedSymbol(lengthPastTheLast, 'a');
    fixedSymbol(lengthPastTheLast, 286);
    lengthPastTheLast.code(0, 5);
    fixedSymbol(lengthPastTheLast, 256);

    BitWriter distancePastTheLast = fixedBlock();
    fixedSymbol(distancePastTheLast, 'a');
    fixedSymbol(distancePastTheLast, 257);
    distancePastTheLast.code(30, 5);
    fixedSymbol(distancePastTheLast, 256);

    BitWriter copyFromBeforeTheStart = fixedBlock();
    fixedSymbol(copyFromBeforeTheStart, 'a');
    fixedSymbol(copyFromBeforeTheStart, 257); // 3 bytes
    copyFromBeforeTheStart.code(1, 5);         // from 2 back, with 1 written

    BitWriter copyOfTheLastByte = fixedBlock();
    fixedSymbol(copyOfTheLastByte, 'a');
    fixedSymbol(copyOfTheLastByte, 257);
    copyOfTheLastByte.code(0, 5); // from 1 back: "aaaa"
    fixedSymbol(copyOfTheLastByte, 256);

    // The code-length code {16, 17}: a repeat of the previous length first.
    BitWriter repeatWithNothingBefore = dynamicBlock(257, 1, 16, 17);
    repeatWithNothingBefore.code(0, 1);

    // The code-length code {18, 0}: 0 gets code 0 and 18 code 1.
    BitWriter zerosPastTheEnd = dynamicBlock(257, 1, 18, 0);
    zerosPastTheEnd.code(1, 1);
    zerosPastTheEnd.field(127, 7); // 138 zeros
    zerosPastTheEnd.code(1, 1);
    zerosPastTheEnd.field(127, 7); // 138 more: 276 of 258

    BitWriter noEndOfBlock = dynamicBlock(257, 1, 18, 0);
    noEndOfBlock.code(1, 1);
    noEndOfBlock.field(127, 7); // 138 zeros
    noEndOfBlock.code(1, 1);
    noEndOfBlock.field(109, 7); // 120 more: all 258 lengths zero

    BitWriter tooManyLiterals = dynamicBlock(257 + 30, 1, 18, 0);

    // Three code-length lengths of one bit: more codes than one bit holds.
    BitWriter overSubscribed = zlibBlock(true, 2); // the last block, of the dynamic code
    overSubscribed.field(0, 5);
    overSubscribed.field(0, 5);
    overSubscribed.field(0, 4);
    for (int i = 0; i < 3; ++i) overSubscribed.field(1, 3);
    overSubscribed.field(0, 3);

    // Literal and length codes of one bit for 'a' and the end of the block,
    // and one more of two bits for length 3: more than the bits can hold.
    // The data would still read, but decoders refuse such a code, and so
    // must the count.
    BitWriter overSubscribedButReadable = zlibBlock(true, 2); // the last block, of the dynamic code
    overSubscribedButReadable.field(1, 5); // 258 literal and length codes
    overSubscribedButReadable.field(0, 5);
    overSubscribedButReadable.field(14, 4);
    {
        BitWriter& out = overSubscribedButReadable;
        // Code lengths: 18 is "0", 0 is "10", 1 is "110" and 2 is "111".
        const int order[18] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1};
        for (const int symbol : order) {
            out.field(symbol == 18 ? 1 : symbol == 0 ? 2 : symbol == 1 || symbol == 2 ? 3 : 0, 3);
        }
        const auto zeros = [&](unsigned count) { out.code(0, 1); out.field(count - 11, 7); };
        zeros(86); zeros(11);  // 97 zero lengths
        out.code(6, 3);        // 'a': one bit
        zeros(138); zeros(20); // 158 more
        out.code(6, 3);        // the end of the block: one bit
        out.code(7, 3);        // length 3: two bits, one code too many
        out.code(2, 2);        // the distance code, unused
        out.code(0, 1);        // 'a'
        out.code(1, 1);        // the end of the block
    }

    // A coded block, then a last stored block of no bytes that ends the data
    // exactly, with nothing after it to read ahead into.
    BitWriter storedAtTheVeryEnd = zlibBlock(false, 1); // not the last block, of the fixed code
    fixedSymbol(storedAtTheVeryEnd, 'a');
    fixedSymbol(storedAtTheVeryEnd, 256);
    storedAtTheVeryEnd.field(1, 1);
    storedAtTheVeryEnd.field(0, 2);
    storedAtTheVeryEnd.used = 8;
    storedAtTheVeryEnd.bytes += std::string("\x00\x00\xff\xff", 4);

    const struct {
        const char* what;
        std::string data;
        bool fits;
    } cases[] = {
        {"an over-subscribed literal code whose data would read", overSubscribedButReadable.bytes, false},
        {"a stored block of nothing that ends the data", storedAtTheVeryEnd.bytes, true},
        {"a length symbol past the last", lengthPastTheLast.bytes, false},
        {"a distance symbol past the last", distancePastTheLast.bytes, false},
        {"a copy from before the start", copyFromBeforeTheStart.bytes, false},
        {"a copy of the byte before", copyOfTheLastByte.bytes, true},
        {"a repeated length with none before it", repeatWithNothingBefore.bytes, false},
        {"repeated zeros past the last length", zerosPastTheEnd.bytes, false},
        {"no code for the end of the block", noEndOfBlock.bytes, false},
        {"more literal and length codes than there are", tooManyLiterals.bytes, false},
        {"an over-subscribed code", overSubscribed.bytes, false},
        {"a stored block longer than the data", std::string("\x78\x01\x01\x64\x00\x9b\xff", 7) + "short", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fitsSmallImage(c.data), c.fits) << c.what;
    }
}

TEST(PngDataBound, DataCutAnywhereBeforeItsLastBlockEndsIsRefused)
{
    // A dynamic code, matches and literals; the last 4 bytes are zlib's
    // checksum, which the count does not need.
    const unsigned width = 40, height = 30;
    const std::string raw = rawScanlines(width, height, 4);
    const std::string whole = zlibCompressed(raw, 9, Z_DEFAULT_STRATEGY);
    ASSERT_TRUE(fits(pngWithData(width, height, 8, 6, false, whole)));
    // (No data at all is the decoder's to refuse.)
    for (size_t length = 1; length + 4 < whole.size(); ++length) {
        EXPECT_FALSE(fits(pngWithData(width, height, 8, 6, false, whole.substr(0, length)))) << length;
    }
}

TEST(PngDataBound, CodedBlocksThenStoredOnesAndIphoneDataAreCountedToo)
{
    const unsigned width = 64, height = 48;
    const std::string raw = rawScanlines(width, height, 4);
    const std::string mixed = zlibCodedThenStored(raw);
    EXPECT_TRUE(fits(pngWithData(width, height, 8, 6, false, mixed)));
    EXPECT_FALSE(fits(pngWithData(width, height - 1, 8, 6, false, mixed))) << "a row more than the header says";
    // An iPhone PNG's data is DEFLATE without zlib's header.
    const std::string header = pngHeader(width, height, 8, 6, false);
    const std::string deflate = zlibCompressed(raw, 6, Z_DEFAULT_STRATEGY, true);
    const std::string iphone = std::string(4, '\0');
    EXPECT_TRUE(fits(pngOfChunks({{"CgBI", iphone}, {"IHDR", header}, {"IDAT", deflate}, {"IEND", ""}})));
    EXPECT_FALSE(fits(pngOfChunks({{"IHDR", header}, {"IDAT", deflate}, {"IEND", ""}})))
        << "without the CgBI chunk the same data lacks its zlib header";
    // The header after the CgBI chunk holds the data to it just the same: a
    // bomb behind one is no less refused.
    const std::string bomb = zlibCompressed(std::string(16u << 20, '\0'), 9, Z_DEFAULT_STRATEGY, true);
    EXPECT_FALSE(fits(pngOfChunks({{"CgBI", iphone}, {"IHDR", pngHeader(1, 1, 8, 6, false)}, {"IDAT", bomb},
                                   {"IEND", ""}})));
    EXPECT_FALSE(fits(pngOfChunks({{"CgBI", iphone}, {"IHDR", header}, {"IDAT", deflate.substr(0, deflate.size() / 2)},
                                   {"IEND", ""}}))) << "cut short";
}

namespace {

// zlib data of raw made in pieces, each piece with its own level and
// strategy and ended with its own kind of flush: stored, fixed and dynamic
// blocks, empty sync blocks and blocks that end mid-byte, in any order.
std::string zlibInPieces(const std::string& raw, unsigned seed)
{
    z_stream stream{};
    deflateInit(&stream, 6);
    std::string out;
    const auto drain = [&](int flush) {
        char chunk[16384];
        do {
            stream.next_out = reinterpret_cast<Bytef*>(chunk);
            stream.avail_out = sizeof chunk;
            deflate(&stream, flush);
            out.append(chunk, sizeof chunk - stream.avail_out);
        } while (stream.avail_out == 0);
    };
    const int flushes[] = {Z_NO_FLUSH, Z_SYNC_FLUSH, Z_FULL_FLUSH, Z_PARTIAL_FLUSH, Z_BLOCK};
    const int levels[] = {0, 1, 6, 9};
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    size_t at = 0;
    unsigned state = seed;
    const auto next = [&state](unsigned range) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % range;
    };
    while (at < raw.size()) {
        // deflateParams may write out what came before under the old settings.
        stream.avail_in = 0;
        const int level = levels[next(4)], strategy = strategies[next(5)];
        int result = Z_OK;
        do {
            char chunk[16384];
            stream.next_out = reinterpret_cast<Bytef*>(chunk);
            stream.avail_out = sizeof chunk;
            result = deflateParams(&stream, level, strategy);
            out.append(chunk, sizeof chunk - stream.avail_out);
        } while (result == Z_BUF_ERROR);
        const size_t piece = std::min(raw.size() - at, static_cast<size_t>(1 + next(20000)));
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data() + at));
        stream.avail_in = static_cast<uInt>(piece);
        drain(flushes[next(5)]);
        at += piece;
    }
    drain(Z_FINISH);
    deflateEnd(&stream);
    return out;
}

// Bytes with runs to match and noise to spell out, of the given length.
std::string mixedBytes(size_t length, unsigned seed)
{
    std::string bytes;
    unsigned state = seed;
    while (bytes.size() < length) {
        state = state * 1664525u + 1013904223u;
        if ((state >> 28) < 6 && bytes.size() > 8) {
            const size_t back = 1 + (state >> 4) % std::min<size_t>(bytes.size(), 40000);
            const size_t run = 3 + (state >> 20) % 300;
            for (size_t i = 0; i < run && bytes.size() < length; ++i) bytes += bytes[bytes.size() - back];
        } else {
            bytes += static_cast<char>((state >> 16) & ((state >> 27) ? 0x0f : 0xff));
        }
    }
    return bytes;
}

} // namespace

TEST(PngDataBound, TheCountIsExactlyWhatZlibInflatesForDataOfEveryMake)
{
    // A grey image of one row of width - 1 bytes implies exactly width bytes.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::string raw = mixedBytes(2 + (seed * 7919u) % 120000, seed);
        const std::string data = zlibInPieces(raw, seed);
        std::string inflated(raw.size(), '\0');
        uLongf inflatedSize = static_cast<uLongf>(inflated.size());
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(&inflated[0]), &inflatedSize,
                             reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size())),
                  Z_OK);
        ASSERT_EQ(inflated, raw) << "zlib's own inflate, the oracle, agrees";
        const unsigned width = static_cast<unsigned>(raw.size() - 1);
        EXPECT_TRUE(fits(pngWithData(width, 1, 8, 0, false, data))) << raw.size() << " bytes";
        EXPECT_FALSE(fits(pngWithData(width - 1, 1, 8, 0, false, data))) << "one byte fewer allowed";
    }
}

TEST(PngDataBound, AStoredBlockAfterAShortEndOfBlockCodeStartsAtTheNextByte)
{
    // A coded block whose code has two symbols of one bit, 'a' and the end of
    // the block, then a stored block, then a coded one: the bits read ahead
    // past the short end code must be dropped to the byte boundary, wherever
    // it falls, and the stored block's bytes skipped exactly.
    for (int extra = 0; extra < 8; ++extra) {
        BitWriter out = zlibBlock(false, 2); // not the last block, of the dynamic code
        out.field(0, 5);   // 257 literal and length codes
        out.field(0, 5);   // one distance code
        out.field(14, 4);  // 18 code-length lengths, in the format's order
        const int order[18] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1};
        for (const int symbol : order) out.field(symbol == 18 ? 1 : symbol == 0 || symbol == 1 ? 2 : 0, 3);
        // Code lengths: 18 is "0", 0 is "10" and 1 is "11".
        const auto zeros = [&](unsigned count) { out.code(0, 1); out.field(count - 11, 7); };
        zeros(86); zeros(11);   // 97 zero lengths
        out.code(3, 2);         // 'a' (97): one bit
        zeros(138); zeros(20);  // 158 zero lengths
        out.code(3, 2);         // the end of the block (256): one bit
        out.code(2, 2);         // the one distance code: unused
        for (int i = 0; i <= extra; ++i) out.code(0, 1); // 'a'
        out.code(1, 1);                                   // the end of the block
        out.field(0, 1);  // not the last block either
        out.field(0, 2);  // stored
        out.used = 8;     // to the next byte
        out.bytes += std::string("\x02\x00\xfd\xff", 4) + "bc";
        // And a last block after it, which only a stored block skipped whole
        // lets the count find.
        out.field(1, 1);
        out.field(1, 2);
        fixedSymbol(out, 'd');
        fixedSymbol(out, 256);
        const unsigned size = static_cast<unsigned>(extra) + 1 + 2 + 1;
        EXPECT_TRUE(fits(pngWithData(size - 1, 1, 8, 0, false, out.bytes))) << extra << " 'a's more";
        EXPECT_FALSE(fits(pngWithData(size - 2, 1, 8, 0, false, out.bytes))) << extra << " 'a's more";
    }
}

TEST(PngDataBound, CodesOfTheLongestLengthFifteenBitsAreRead)
{
    // A literal code of every length from 1 to 15: the end of the block one
    // bit, bytes 0 to 13 two to fifteen bits, byte 14 fifteen bits too.
    BitWriter out = zlibBlock(true, 2); // the last block, of the dynamic code
    out.field(0, 5);   // 257 literal and length codes
    out.field(0, 5);   // one distance code
    out.field(15, 4);  // all 19 code-length lengths
    const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    for (const int symbol : order) out.field(symbol == 16 || symbol == 17 ? 0 : 5, 3);
    // Every code-length symbol used has five bits: 0 to 15 are codes 0 to
    // 15, and 18 is code 16.
    const auto length = [&](unsigned bits) { out.code(bits, 5); };
    for (unsigned bits = 2; bits <= 15; ++bits) length(bits); // bytes 0 to 13
    length(15);                                               // byte 14
    out.code(16, 5); out.field(138 - 11, 7);                  // bytes 15 to 152 unused
    out.code(16, 5); out.field(103 - 11, 7);                  // 153 to 255 unused
    length(1);                                                // the end of the block
    length(0);                                                // the distance code, unused
    out.code(0x7fff, 15); // byte 14
    out.code(0x7ffe, 15); // byte 13
    out.code(0x2, 2);     // byte 0
    out.code(0, 1);       // the end of the block
    EXPECT_TRUE(fits(pngWithData(2, 1, 8, 0, false, out.bytes))) << "three bytes, as a 2 x 1 grey image holds";
    EXPECT_FALSE(fits(pngWithData(1, 1, 8, 0, false, out.bytes))) << "more than a 1 x 1 image holds";
    // Cut anywhere, in the header, the code lengths or a long code, it is refused.
    for (size_t cut = 1; cut < out.bytes.size(); ++cut) {
        EXPECT_FALSE(fits(pngWithData(2, 1, 8, 0, false, out.bytes.substr(0, cut)))) << cut;
    }
}

TEST(PngDataBound, EachLengthAndDistanceCodeCountsItsOwnBase)
{
    // The format's tables: each code's base, taken with no extra bits.
    const unsigned lengthBases[29] = {3,  4,  5,  6,  7,  8,  9,  10,  11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    const int lengthExtraBits[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4,
                                     5, 5, 5, 5, 0};
    const unsigned distanceBases[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                        33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                        1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    const int distanceExtraBits[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                       6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    // literals, then one copy of the length from the distance back, then the end.
    const auto block = [&](unsigned literals, int lengthCode, int distanceCode) {
        BitWriter out = fixedBlock();
        for (unsigned i = 0; i < literals; ++i) fixedSymbol(out, i % 2 ? 255 : 'a');
        fixedSymbol(out, static_cast<unsigned>(257 + lengthCode));
        out.field(0, lengthExtraBits[lengthCode]);
        out.code(static_cast<unsigned>(distanceCode), 5);
        out.field(0, distanceExtraBits[distanceCode]);
        fixedSymbol(out, 256);
        return out.bytes;
    };
    // A grey row of width - 1 bytes holds exactly width bytes.
    const auto fitsExactly = [](const std::string& data, unsigned size) {
        return fits(pngWithData(size - 1, 1, 8, 0, false, data)) && !fits(pngWithData(size - 2, 1, 8, 0, false, data));
    };
    for (int code = 0; code < 29; ++code) {
        EXPECT_TRUE(fitsExactly(block(1, code, 0), 1 + lengthBases[code])) << "length code " << 257 + code;
    }
    for (int code = 0; code < 30; ++code) {
        // A copy from exactly as far back as there is data is allowed.
        const unsigned distance = distanceBases[code];
        EXPECT_TRUE(fitsExactly(block(distance, 0, code), distance + 3)) << "distance code " << code;
        EXPECT_FALSE(fits(pngWithData(distance + 3, 1, 8, 0, false, block(distance - 1, 0, code))))
            << "distance code " << code << " reaching one byte before the start";
    }
}

namespace {

// A last block of a dynamic code with the given numbers of literal and
// length codes and of distance codes, of which only 'a' and the end of the
// block have lengths (one bit each); its data is "a".
std::string dynamicBlockOfA(unsigned literals, unsigned distances)
{
    BitWriter out = zlibBlock(true, 2); // the last block, of the dynamic code
    out.field(literals - 257, 5);
    out.field(distances - 1, 5);
    out.field(14, 4);
    // Code lengths: 18 is "0", 0 is "10" and 1 is "11".
    const int order[18] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1};
    for (const int symbol : order) out.field(symbol == 18 ? 1 : symbol == 0 || symbol == 1 ? 2 : 0, 3);
    const auto zeros = [&](unsigned count) {
        for (; count >= 11; count -= std::min(count, 138u)) {
            out.code(0, 1);
            out.field(std::min(count, 138u) - 11, 7);
        }
        for (; count > 0; --count) out.code(2, 2);
    };
    zeros(97);
    out.code(3, 2); // 'a'
    zeros(158);
    out.code(3, 2); // the end of the block
    zeros(literals - 257 + distances);
    out.code(0, 1); // 'a'
    out.code(1, 1); // the end of the block
    return out.bytes;
}

} // namespace

TEST(PngDataBound, TheNumbersOfCodesAreHeldToWhatTheFormatHas)
{
    const struct {
        unsigned literals, distances;
        bool fits;
    } cases[] = {
        {257, 1, true}, {286, 1, true}, {287, 1, false}, {288, 1, false},
        {257, 30, true}, {257, 31, false}, {257, 32, false}, {286, 30, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fitsSmallImage(dynamicBlockOfA(c.literals, c.distances)), c.fits)
            << c.literals << " literal and length codes, " << c.distances << " distance codes";
    }
}
