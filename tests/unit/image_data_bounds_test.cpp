// What keeps a file from costing more than an honest one of its size: the
// JPEG walk's data and work checks, and the decoder's memory budget.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "image/decode_image.h"
#include "image/decoder_budget.h"
#include "image/decoder_memory.h"
#include "image/jpeg_layout.h"
#include "image/png_inflate.h"
#include "support/decoding.h"
#include "support/hostile_images.h"
#include "support/image_files.h"
#include "support/scratch_files.h"

namespace {

const std::string repo = KESTROVALIM_SOURCE_DIR;

bool covers(const std::string& jpeg)
{
    return readJpegLayout(data(jpeg), jpeg.size()).dataCoversFrame;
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
    return jpegSegment(marker, payload);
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
    return jpegSegment(0xda, payload) + entropyData;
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
        // 32 x 16 in 4:2:0: MCUs of 16 x 16, two across and one down, of 6
        // blocks each.
        {"interleaved, 32 x 16, 2 bytes for 12 blocks",
         jpeg(frame(0xc0, 32, 16, yCbCr420) + scan("\x01\x02\x03", 0, 63, 0, bytesOf(2))), true},
        {"interleaved, 32 x 16, 1 byte for 12 blocks",
         jpeg(frame(0xc0, 32, 16, yCbCr420) + scan("\x01\x02\x03", 0, 63, 0, bytesOf(1))), false},
        {"interleaved, 16 x 32, 1 byte for 12 blocks",
         jpeg(frame(0xc0, 16, 32, yCbCr420) + scan("\x01\x02\x03", 0, 63, 0, bytesOf(1))), false},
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
         jpeg(frame(0xc0, 64, 64, grey) + jpegSegment(0xe1, "") + scan("\x01", 0, 63, 0, bytesOf(8))), true},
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
        // 64 x 64 of four components, the fourth sampled twice across: MCUs
        // of 16 x 8 pixels, 32 of them, each of 1 + 1 + 1 + 2 blocks: 160
        // blocks, 20 bytes.
        {"four components, the fourth twice as wide, 20 bytes",
         jpeg(frame(0xc0, 64, 64, {{1, 0x11}, {2, 0x11}, {3, 0x11}, {4, 0x21}}) +
              scan("\x01\x02\x03\x04", 0, 63, 0, bytesOf(20))),
         true},
        {"four components, the fourth twice as wide, 19 bytes",
         jpeg(frame(0xc0, 64, 64, {{1, 0x11}, {2, 0x11}, {3, 0x11}, {4, 0x21}}) +
              scan("\x01\x02\x03\x04", 0, 63, 0, bytesOf(19))),
         false},
        // A column of pixels past a whole block is a block more: 65 x 8 is 9.
        {"65 columns, 2 bytes for 9 blocks", jpeg(frame(0xc0, 65, 8, grey) + scan("\x01", 0, 63, 0, bytesOf(2))), true},
        {"65 columns, 1 byte for 9 blocks", jpeg(frame(0xc0, 65, 8, grey) + scan("\x01", 0, 63, 0, bytesOf(1))), false},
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

TEST(JpegDataBound, EveryRestartMarkerAndTheTemporaryOneArePassedOverAndNotCounted)
{
    // 64 x 64 grey, 64 blocks: 8 bytes of data, with a marker of no length
    // among them; then the end of the image.
    for (const int marker : {0xd0, 0xd1, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0x01}) {
        SCOPED_TRACE(marker);
        const std::string standalone = std::string("\xff") + static_cast<char>(marker);
        EXPECT_TRUE(covers(jpeg(frame(0xc0, 64, 64, grey) + scan("\x01", 0, 63, 0, bytesOf(4) + standalone + bytesOf(4)))));
        EXPECT_FALSE(covers(jpeg(frame(0xc0, 64, 64, grey) + scan("\x01", 0, 63, 0, bytesOf(4) + standalone + bytesOf(3)))));
    }
    // The marker after them is one with a length: the data ends there.
    EXPECT_FALSE(covers(jpeg(frame(0xc0, 64, 64, grey) + scan("\x01", 0, 63, 0, bytesOf(4)) + jpegSegment(0xfe, "") +
                             bytesOf(4))))
        << "a comment segment ends the data";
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

TEST(JpegDataBound, EachSamplingFactorFrom1To4IsHeldToABitABlockOfItsMcus)
{
    // 64 x 64, Y sampled h x v, each chroma component 1 x 1, in one
    // interleaved sequential scan: MCUs of 8h x 8v pixels, each of h v + 2
    // blocks.
    const struct {
        int h, v;
        size_t bytesThatCover; // one fewer does not
    } cases[] = {
        {1, 1, 24}, // 64 MCUs of 3 blocks: 192
        {2, 1, 16}, // 4 x 8 = 32 MCUs of 4: 128
        {1, 2, 16},
        {2, 2, 12}, // 16 MCUs of 6: 96
        {3, 1, 15}, // 3 x 8 = 24 MCUs of 5: 120
        {3, 3, 13}, // 9 MCUs of 11: 99
        {4, 1, 12}, // 2 x 8 = 16 MCUs of 6: 96
        {4, 2, 10}, // 2 x 4 = 8 MCUs of 10: 80
        {4, 4, 9},  // 4 MCUs of 18: 72
    };
    for (const auto& c : cases) {
        const std::vector<Component> components = {{1, static_cast<unsigned char>(c.h << 4 | c.v)}, {2, 0x11}, {3, 0x11}};
        for (const size_t bytes : {c.bytesThatCover, c.bytesThatCover - 1}) {
            const std::string file = jpeg(frame(0xc0, 64, 64, components) + scan("\x01\x02\x03", 0, 63, 0, bytesOf(bytes)));
            EXPECT_EQ(readJpegLayout(data(file), file.size()).dataCoversFrame, bytes == c.bytesThatCover)
                << c.h << "x" << c.v << ", " << bytes << " bytes";
        }
    }
}

TEST(JpegDataBound, FillBytesAndSegmentsBetweenScansAreNotTheScansData)
{
    // 64 x 64 grey, progressive: the DC scan needs 8 bytes for its 64 blocks.
    const std::string dcShort = scan("\x01", 0, 0, 0, bytesOf(7));
    const std::string dcWhole = scan("\x01", 0, 0, 0, bytesOf(8));
    const std::string ac = scan("\x01", 1, 63, 0, bytesOf(1));
    const std::string table = jpegSegment(0xc4, std::string(17, '\0'));
    const struct {
        const char* what;
        std::string between; // after the DC scan's data
        bool covers;
    } cases[] = {
        {"fill bytes, then a table segment", "\xff\xff\xff" + table, false},
        {"a comment, then fill bytes", jpegSegment(0xfe, "between") + "\xff\xff", false},
        {"a restart marker and fill bytes", "\xff\xd0\xff\xff", false},
    };
    for (const auto& c : cases) {
        const std::string shortFile = jpeg(frame(0xc2, 64, 64, grey) + dcShort + c.between + ac);
        EXPECT_EQ(readJpegLayout(data(shortFile), shortFile.size()).dataCoversFrame, c.covers) << c.what;
        const std::string wholeFile = jpeg(frame(0xc2, 64, 64, grey) + dcWhole + c.between + ac);
        EXPECT_TRUE(readJpegLayout(data(wholeFile), wholeFile.size()).dataCoversFrame) << c.what << ", 8 bytes";
    }
}

TEST(JpegWork, ScansMayVisitEachCoefficientOfEveryBlockFourTimesAndNoMore)
{
    // 64 x 64 grey, 64 blocks: a DC scan visits one coefficient of each, an
    // AC scan of the whole band 63, a sequential scan all 64.
    const std::string tables =
        jpegSegment(0xc4, std::string(17, '\0')) + jpegSegment(0xc4, '\x10' + std::string(16, '\0'));
    const std::string dc = scan("\x01", 0, 0, 0, bytesOf(8));
    const auto refinements = [&](int count, const std::string& extra) {
        std::string body = tables + frame(0xc2, 64, 64, grey) + dc;
        for (int i = 0; i < count; ++i) body += scan("\x01", 1, 63, 0x10, bytesOf(1));
        return jpeg(body + extra);
    };
    const struct {
        const char* what;
        std::string file;
        unsigned long long visits;
        bool decodable;
    } cases[] = {
        {"four whole bands: 253 a block", refinements(4, ""), 64 * 253, true},
        {"and three coefficients more: 256 a block", refinements(4, scan("\x01", 1, 3, 0x10, bytesOf(1))), 64 * 256,
         true},
        {"and four more: 257 a block", refinements(4, scan("\x01", 1, 4, 0x10, bytesOf(1))), 64 * 257, false},
        {"five whole bands", refinements(5, ""), 64 * 316, false},
        {"four sequential scans of every coefficient",
         jpeg(tables + frame(0xc0, 64, 64, grey) + scan("\x01", 0, 63, 0, bytesOf(8)) + scan("\x01", 0, 63, 0, bytesOf(8)) +
              scan("\x01", 0, 63, 0, bytesOf(8)) + scan("\x01", 0, 63, 0, bytesOf(8))),
         64 * 256, true},
        {"five sequential scans",
         jpeg(tables + frame(0xc0, 64, 64, grey) + scan("\x01", 0, 63, 0, bytesOf(8)) + scan("\x01", 0, 63, 0, bytesOf(8)) +
              scan("\x01", 0, 63, 0, bytesOf(8)) + scan("\x01", 0, 63, 0, bytesOf(8)) +
              scan("\x01", 0, 63, 0, bytesOf(8))),
         64 * 320, false},
        // 32 x 32 in 4:2:0: 16 blocks of Y and 4 of each chroma component,
        // 24 in all, so 6144 visits at most. Six whole bands of Y alone are
        // 6064 with the DC scan of every component.
        {"a component's bands count over its own blocks",
         jpeg(tables + frame(0xc2, 32, 32, yCbCr420) + scan("\x01\x02\x03", 0, 0, 0, bytesOf(3)) +
              scan("\x01", 1, 63, 0, bytesOf(1)) + scan("\x01", 1, 63, 0x10, bytesOf(1)) +
              scan("\x01", 1, 63, 0x10, bytesOf(1)) + scan("\x01", 1, 63, 0x10, bytesOf(1)) +
              scan("\x01", 1, 63, 0x10, bytesOf(1)) + scan("\x01", 1, 63, 0x10, bytesOf(1))),
         24 + 16 * 63 * 6, true},
        {"and one band of Y more",
         jpeg(tables + frame(0xc2, 32, 32, yCbCr420) + scan("\x01\x02\x03", 0, 0, 0, bytesOf(3)) +
              scan("\x01", 1, 63, 0, bytesOf(1)) + scan("\x01", 1, 63, 0x10, bytesOf(1)) +
              scan("\x01", 1, 63, 0x10, bytesOf(1)) + scan("\x01", 1, 63, 0x10, bytesOf(1)) +
              scan("\x01", 1, 63, 0x10, bytesOf(1)) + scan("\x01", 1, 63, 0x10, bytesOf(1)) +
              scan("\x01", 1, 63, 0x10, bytesOf(1))),
         24 + 16 * 63 * 7, false},
        // 1 x 1 at 4x2 (cjpeg's -sample 4x2): scans of all three components
        // code one MCU, 8 blocks of Y and 1 of each chroma component, 10 in
        // all, though the image covers 3. Four DC scans and four whole
        // bands of each component: 256 visits a block of the image's own,
        // within the cap once the MCU's padding counts too.
        {"a tiny image's MCU padding counts as its blocks", [&] {
             std::string body = tables + frame(0xc2, 1, 1, {{1, 0x42}, {2, 0x11}, {3, 0x11}}) +
                                scan("\x01\x02\x03", 0, 0, 0x01, bytesOf(2));
             for (int refinement = 0; refinement < 3; ++refinement) body += scan("\x01\x02\x03", 0, 0, 0x10, bytesOf(2));
             for (const char* id : {"\x01", "\x02", "\x03"}) {
                 for (int band = 0; band < 4; ++band) body += scan(id, 1, 63, band == 0 ? 0x01 : 0x10, bytesOf(1));
             }
             return jpeg(body);
         }(), 4 * 10 + 3 * 4 * 63, true},
        // One coefficient a scan: each visited once, however many scans.
        {"one coefficient a scan, 64 scans", [&] {
             std::string body = tables + frame(0xc2, 64, 64, grey) + dc;
             for (int k = 1; k <= 63; ++k) body += scan("\x01", k, k, 0, bytesOf(1));
             return jpeg(body);
         }(), 64 * 64, true},
    };
    for (const auto& c : cases) {
        const JpegLayout layout = readJpegLayout(data(c.file), c.file.size());
        EXPECT_EQ(layout.coefficientVisits, c.visits) << c.what;
        EXPECT_EQ(jpegDecodable(layout), c.decodable) << c.what;
    }
}

namespace {

// Each scan script a real encoder writes, as it wrote it from the same
// image, decodes to the very pixels of the sequential file it was made
// from: a script only orders the same coefficients differently.
struct ScriptedFile {
    const char* name;
    const char* sequential;
};

} // namespace

TEST(JpegWork, RealEncodersScanScriptsLoad)
{
    const ScriptedFile files[] = {
        {"libjpeg_default_progression.jpg", "sequential.jpg"},
        {"one_coefficient_a_scan.jpg", "sequential_grey.jpg"},
        {"one_coefficient_a_scan_refined.jpg", "sequential_grey.jpg"},
        {"four_refinement_passes.jpg", "sequential.jpg"},
        {"imagemagick_progressive.jpg", "imagemagick_sequential.jpg"},
        {"pil_progressive.jpg", "pil_sequential.jpg"},
    };
    for (const ScriptedFile& file : files) {
        SCOPED_TRACE(file.name);
        const std::string progressive = readFile(repo + "/tests/fixtures/scans/" + file.name);
        const std::string sequential = readFile(repo + "/tests/fixtures/scans/" + file.sequential);
        const DecodedImage image = decodeCopy(progressive, 3);
        const DecodedImage expected = decodeCopy(sequential, 3);
        ASSERT_NE(expected.pixels, nullptr);
        ASSERT_NE(image.pixels, nullptr);
        ASSERT_EQ(image.width, expected.width);
        ASSERT_EQ(image.height, expected.height);
        const size_t bytes = static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3;
        EXPECT_TRUE(std::equal(image.pixels.get(), image.pixels.get() + bytes, expected.pixels.get()));
    }
    // Five passes over every coefficient of each block: past any real
    // encoder's script, refused although it is a well-made file.
    EXPECT_FALSE(decodes(readFile(repo + "/tests/fixtures/scans/five_refinement_passes.jpg"), 3));
}

TEST(JpegWork, AScriptWithinTheCapLoadsAtAnyImageSizeMcuPaddingIncluded)
{
    // 4:2:0, four DC scans of all three components and four whole bands of
    // each: 256 visits a block. At 1 x 1 the one MCU holds 4 blocks of Y,
    // of which the image covers 1.
    std::vector<ProgressiveScan> script = {{0, 0, 0, 0, 3}};
    for (int bit = 3; bit > 0; --bit) script.push_back({0, 0, 0, bit, bit - 1});
    for (int component = 1; component <= 3; ++component) {
        script.push_back({component, 1, 63, 0, 3});
        for (int bit = 3; bit > 0; --bit) script.push_back({component, 1, 63, bit, bit - 1});
    }
    for (const unsigned side : {1u, 7u, 16u, 17u, 100u}) {
        const DecodedImage image = decodeCopy(progressiveJpeg(side, side, 3, script), 3);
        ASSERT_NE(image.pixels, nullptr) << side;
        EXPECT_EQ(image.width, static_cast<int>(side));
    }
    // The cap is on the blocks the decoder decodes: at 1 x 1, 6 (the MCU's
    // 4 of Y and 2 of chroma), so 1536 visits. The script's 780 (24 of the
    // DC scans, 756 of the bands) and twelve more whole bands of Y make
    // 1536; a thirteenth is past the cap.
    for (int band = 0; band < 12; ++band) script.push_back({1, 1, 63, 0, 0});
    EXPECT_TRUE(decodes(progressiveJpeg(1, 1, 3, script), 3));
    script.push_back({1, 1, 63, 0, 0});
    EXPECT_FALSE(decodes(progressiveJpeg(1, 1, 3, script), 3));
    // One component at 2 x 2 sampling, as some encoders write grey: its
    // scans code its own blocks one by one, with no MCU padding, so four
    // DC scans and four whole bands, 256 visits a block, load at any size,
    // and a fifth band is past the cap.
    std::vector<ProgressiveScan> greyScript = {{0, 0, 0, 0, 3}, {1, 1, 63, 0, 3}};
    for (int bit = 3; bit > 0; --bit) {
        greyScript.push_back({0, 0, 0, bit, bit - 1});
        greyScript.push_back({1, 1, 63, bit, bit - 1});
    }
    std::vector<ProgressiveScan> greyAndABand = greyScript;
    greyAndABand.push_back({1, 1, 63, 0, 0});
    for (const unsigned side : {1u, 7u, 16u, 17u, 100u}) {
        const std::string file = progressiveJpeg(side, side, 1, greyScript, 0x22);
        const DecodedImage image = decodeCopy(file, 3);
        ASSERT_NE(image.pixels, nullptr) << side;
        EXPECT_EQ(image.width, static_cast<int>(side));
        EXPECT_EQ(readJpegLayout(data(file), file.size()).coefficientVisits,
                  256ull * ((side + 7) / 8) * ((side + 7) / 8))
            << side;
        EXPECT_FALSE(decodes(progressiveJpeg(side, side, 1, greyAndABand, 0x22), 3)) << side;
    }
}

TEST(JpegWork, RefinementHeavyFilesThatDecodeAreHeldToTheSameWork)
{
    // 256 x 256 grey: 1024 blocks. Each scan decodes, to mid grey.
    const std::vector<ProgressiveScan> heaviestReal = defaultGreyScript(); // 191 visits a block
    std::vector<ProgressiveScan> fourPasses = {{0, 0, 0, 0, 0}, {1, 1, 63, 0, 3}};
    for (int bit = 3; bit > 0; --bit) fourPasses.push_back({1, 1, 63, bit, bit - 1}); // 253 a block
    std::vector<ProgressiveScan> fivePasses = {{0, 0, 0, 0, 0}, {1, 1, 63, 0, 4}};
    for (int bit = 4; bit > 0; --bit) fivePasses.push_back({1, 1, 63, bit, bit - 1}); // 316 a block
    std::vector<ProgressiveScan> refinedOverAndOver = {{0, 0, 0, 0, 0}, {1, 1, 63, 0, 13}};
    for (int i = 0; i < 40; ++i) refinedOverAndOver.push_back({1, 1, 63, 13, 12}); // the same bit, again
    const struct {
        const char* what;
        std::vector<ProgressiveScan> scans;
        bool loads;
    } cases[] = {
        {"libjpeg's default script", heaviestReal, true},
        {"four passes over each coefficient", fourPasses, true},
        {"five passes", fivePasses, false},
        {"one refinement repeated 40 times", refinedOverAndOver, false},
    };
    for (const auto& c : cases) {
        const DecodedImage image = decodeCopy(progressiveJpeg(256, 256, 1, c.scans), 3);
        ASSERT_EQ(image.pixels != nullptr, c.loads) << c.what;
        if (c.loads) {
            EXPECT_EQ(image.pixels[0], 128) << c.what;
            EXPECT_EQ(image.pixels[256 * 256 * 3 - 1], 128) << c.what;
        }
    }
}

TEST(DecoderBudget, IsTheCostliestHonestFileOfTheFormatAQuarterMoreAndAMebibyte)
{
    const struct {
        ImageFormat format;
        unsigned width, height;
        int channels;
        size_t fileBytes;
        unsigned long long budget;
    } cases[] = {
        // 2 x 100 + 2 x 1 x 9 + 12 = 230; 230 + 57 + 1048576.
        {ImageFormat::png, 1, 1, 4, 100, 1048863},
        {ImageFormat::png, 1, 1, 3, 100, 1048863}, // the channels asked for do not change a PNG's
        // 2 x 1000 + 2 x 16384 x 131073 + 12 x 16384^2 = 7516227536, and a quarter.
        {ImageFormat::png, 16384, 16384, 4, 1000, 9396332996},
        // 12 x 32 x 32 + 3 = 12291; 12291 + 3072 + 1048576.
        {ImageFormat::jpeg, 1, 1, 3, 100, 1063939},
        // 12 x 128 x 64 + 4 x 100 x 50 = 118304; + 29576 + 1048576. No file term.
        {ImageFormat::jpeg, 100, 50, 4, 5000000, 1196456},
        // Sides of whole units of 32: 12 x 64 x 64 = 49152, and 3, 1 or no
        // bytes a pixel of decoded image.
        {ImageFormat::jpeg, 64, 64, 3, 0, 1125376},
        {ImageFormat::jpeg, 64, 64, 1, 0, 1115136},
        {ImageFormat::jpeg, 64, 64, 0, 0, 1110016},
        // The longest side the decoder takes, 2^24: 2 x 1 x (8 x 2^24 + 1) +
        // 12 x 2^24 = 469762050, and a quarter (rounded down).
        {ImageFormat::png, 1u << 24, 1, 4, 0, 588251138},
        // 2 x 2^24 x 9 + 12 x 2^24 = 503316480.
        {ImageFormat::png, 1, 1u << 24, 4, 0, 630194176},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decoderBudgetBytes(c.format, c.width, c.height, c.channels, c.fileBytes), c.budget)
            << c.width << "x" << c.height;
    }
    EXPECT_EQ(decoderBudgetBytes(ImageFormat::png, (1u << 24) + 1, 1, 4, 0), SIZE_MAX);
    EXPECT_EQ(decoderBudgetBytes(ImageFormat::jpeg, 1, 4294967295u, 4, 0), SIZE_MAX);
}

TEST(DecoderBudget, AnAllocationPastTheBudgetFailsAndReleasingMakesRoom)
{
    // What is held before the budget starts does not count against it.
    void* before = allocateForDecoder(5000);
    ASSERT_NE(before, nullptr);
    startDecoderBudget(1000);
    void* whole = allocateForDecoder(1000);
    EXPECT_NE(whole, nullptr) << "one block of exactly the budget";
    EXPECT_EQ(allocateForDecoder(1), nullptr) << "and a byte more";
    releaseForDecoder(whole);
    void* first = allocateForDecoder(600);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(allocateForDecoder(401), nullptr) << "1001 bytes at once";
    void* second = allocateForDecoder(400);
    EXPECT_NE(second, nullptr) << "exactly 1000";
    releaseForDecoder(second);
    releaseForDecoder(first);
    void* block = allocateForDecoder(300);
    ASSERT_NE(block, nullptr) << "released blocks make room";
    static_cast<unsigned char*>(block)[0] = 7;
    EXPECT_EQ(reallocateForDecoder(block, 200), block) << "a smaller size fits where it is";
    // Growing holds the old block and the new one for a moment.
    void* grown = reallocateForDecoder(block, 700);
    ASSERT_NE(grown, nullptr) << "300 and 700 at once";
    EXPECT_EQ(reallocateForDecoder(grown, 800), nullptr) << "700 and 800 at once";
    EXPECT_EQ(static_cast<unsigned char*>(grown)[0], 7) << "a block that could not grow is kept";
    // Releasing what was held before the start takes nothing from the peak.
    releaseForDecoder(before);
    void* small = allocateForDecoder(10);
    EXPECT_NE(small, nullptr);
    releaseForDecoder(small);
    EXPECT_EQ(decoderPeakBytes(), 1000u);
    endDecoderBudget();
    void* unlimited = reallocateForDecoder(grown, 5000);
    ASSERT_NE(unlimited, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(unlimited)[0], 7) << "the old bytes are kept";
    EXPECT_EQ(static_cast<unsigned char*>(unlimited)[4999], 0) << "and the new ones are zero";
    releaseForDecoder(unlimited);
    startDecoderBudget(1);
    EXPECT_EQ(decoderPeakBytes(), 0u) << "a new budget starts from nothing held";
    endDecoderBudget();
}

namespace {

// DEFLATE data written bit by bit: fields low bit first, Huffman codes high
// bit first, as the format packs them.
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

} // namespace

TEST(PngBudget, AnInflateBombIsRefused)
{
    // 1 x 1 declared; the data inflates to 64 MiB.
    const std::string bomb =
        pngWithData(1, 1, 8, 6, false, zlibCompressed(std::string(64u << 20, '\0'), 9, Z_DEFAULT_STRATEGY));
    EXPECT_LT(bomb.size(), 100000u);
    EXPECT_FALSE(decodes(bomb, 4));
    EXPECT_LT(decoderPeakBytes(), 3u << 20) << "refused when the decoder asked past its budget";
    // Split over many IDAT chunks, as encoders write it, it is the same.
    EXPECT_FALSE(decodes(withDataChunks(bomb, "dddddddd"), 4));
}

TEST(PngBudget, DataPastTheImageLoadsAsTheImage)
{
    const unsigned width = 97, height = 61;
    const std::string raw = rawScanlines(width, height, 4);
    const DecodedImage expected = decodeCopy(pngWithData(width, height, 8, 6, false, zlibCompressed(raw, 6, 0)), 4);
    ASSERT_NE(expected.pixels, nullptr);
    const struct {
        int level, strategy;
    } kinds[] = {{0, Z_DEFAULT_STRATEGY}, {1, Z_DEFAULT_STRATEGY}, {6, Z_DEFAULT_STRATEGY},
                 {9, Z_DEFAULT_STRATEGY}, {6, Z_FILTERED},         {6, Z_HUFFMAN_ONLY},
                 {6, Z_RLE},              {6, Z_FIXED}};
    for (const auto& kind : kinds) {
        for (const std::string& past : {std::string(1, '\0'), std::string(1000, '\x33'), raw}) {
            SCOPED_TRACE("level " + std::to_string(kind.level) + ", strategy " + std::to_string(kind.strategy) +
                         ", " + std::to_string(past.size()) + " bytes past the image");
            const DecodedImage image =
                decodeCopy(pngWithData(width, height, 8, 6, false, zlibCompressed(raw + past, kind.level, kind.strategy)), 4);
            ASSERT_NE(image.pixels, nullptr);
            EXPECT_TRUE(std::equal(image.pixels.get(), image.pixels.get() + raw.size() - height,
                                   expected.pixels.get()));
        }
    }
    // Stored data: a chunk of more than 16 MiB, read whole, and one row of
    // 4096 bytes past a 4096 x 4095 image.
    const std::string rows(4096u * 4097u, '\0');
    const std::string stored = zlibCompressed(rows, 0, Z_DEFAULT_STRATEGY);
    ASSERT_GE(stored.size(), 1u << 24);
    EXPECT_TRUE(decodes(pngWithData(4096, 4096, 8, 0, false, stored), 4));
    EXPECT_TRUE(decodes(pngWithData(4096, 4095, 8, 0, false, stored), 4));
}

TEST(PngBudget, SixteenBitAndInterlacedImagesLoadAsTheCostliestHonestKind)
{
    // 2048 x 2048 RGBA: 16 MiB of pixels, 8 bits a sample; the budget, that
    // of a 16-bit interlaced image, is about 8.8 times that.
    const size_t raw8 = 2048u * (1 + 2048u * 4);
    const size_t interlaced16 = pngDataBytes(2048, 2048, 16, 6, true);
    const struct {
        const char* what;
        std::string file;
        bool loads;
    } cases[] = {
        {"8-bit", pngOfZeros(2048, 2048, 8, 6, false), true},
        {"8-bit, interlaced: the inflate buffer doubles", pngOfZeros(2048, 2048, 8, 6, true), true},
        {"16-bit: twice the inflated data and the image", pngOfZeros(2048, 2048, 16, 6, false), true},
        {"16-bit, interlaced: the costliest honest kind", pngOfZeros(2048, 2048, 16, 6, true), true},
        // The inflate buffer is the data's size, from the header, and
        // doubles for data past it; old and new are held while it grows.
        {"16-bit, interlaced, data to twice: the buffer doubles once", pngOfZeros(2048, 2048, 16, 6, true, interlaced16), true},
        {"16-bit, interlaced, data to more than twice: the buffer doubles twice",
         pngOfZeros(2048, 2048, 16, 6, true, interlaced16 + 1), false},
        {"8-bit, data to twice the image", pngOfZeros(2048, 2048, 8, 6, false, raw8), true},
        {"8-bit, data to more than four times: the buffer doubles three times",
         pngOfZeros(2048, 2048, 8, 6, false, 3 * raw8 + 1), false},
        {"16-bit, interlaced, small enough for the mebibyte", pngOfZeros(64, 64, 16, 6, true), true},
        // A PNG's budget is its own, not a JPEG's (which pads each side to 32):
        // a column of 16384 pixels may hold about 1.6 MB.
        {"one column of 16384 pixels", pngOfZeros(1, 16384, 8, 6, false), true},
        {"one column of 16384 pixels, 3 MiB of data past it", pngOfZeros(1, 16384, 8, 6, false, 3u << 20), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodes(c.file, 4), c.loads) << c.what;
    }
    // As an encoder writes such an image: a 16-bit interlaced gradient of
    // 600 x 600, its seven passes' rows each with filter 0, in either slot
    // (3 channels asked for, or 4).
    const std::string scanlines = pngScanlines(600, 600, true, [](unsigned x, unsigned y, std::string& out) {
        for (unsigned sample = 0; sample < 4; ++sample) {
            const unsigned value = (x * 109 + y * 107 + sample * 4099) & 0xffff;
            out += static_cast<char>(value >> 8);
            out += static_cast<char>(value & 0xff);
        }
    });
    const std::string gradient = pngWithData(600, 600, 16, 6, true, zlibCompressed(scanlines, 9, Z_DEFAULT_STRATEGY));
    EXPECT_TRUE(decodes(gradient, 3));
    EXPECT_TRUE(decodes(gradient, 4));
}

namespace {

// Bytes as an image's samples may be: noise, or few values in no pattern,
// which zlib codes in literals of a code of its own for each block.
std::string samples(std::size_t count, unsigned values)
{
    std::string out;
    unsigned state = 12345;
    for (std::size_t i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        out += static_cast<char>(((state >> 16) % values) * (256 / values));
    }
    return out;
}

// The scanlines of an image whose rows are rowBytes long, filter 0.
std::string rowsOf(const std::string& samples, std::size_t rowBytes)
{
    std::string out;
    for (std::size_t at = 0; at < samples.size(); at += rowBytes) out += '\0' + samples.substr(at, rowBytes);
    return out;
}

} // namespace

TEST(PngInflate, ADistanceDeflateDoesNotHaveIsRefusedByZlibAndReadsZerosInTheDecoders)
{
    // Distance codes 30 and 31 are not DEFLATE's. zlib refuses them; the
    // decoder's own inflater takes them as a distance of 0 and copies the
    // bytes it is about to write, which start zeroed.
    // A 4 x 1 RGBA image, 17 bytes in 1 row, may hold 3 blocks: its data
    // of 9 bytes could hold 7, so zlib inflates it. A filter byte 0, then
    // 16 bytes copied from 0 back.
    BitWriter out = fixedBlock();
    fixedSymbol(out, 0);
    fixedSymbol(out, 267); // lengths 15 and 16
    out.field(1, 1);       // 16
    out.code(30, 5);
    fixedSymbol(out, 256);
    EXPECT_FALSE(decodes(pngWithData(4, 1, 8, 6, false, out.bytes + std::string(4, '\0')), 4));
    // 1024 x 1, 4097 bytes, may hold 35 blocks: data of 44 bytes could
    // hold 35 (its last 9 past the stream's end), no more, and goes to the
    // decoder's inflater. 15 copies of 258 and one of 226, each from 0
    // back.
    BitWriter wide = fixedBlock();
    fixedSymbol(wide, 0);
    for (int i = 0; i < 15; ++i) {
        fixedSymbol(wide, 285); // length 258
        wide.code(30, 5);
    }
    fixedSymbol(wide, 283); // lengths 195 to 226
    wide.field(31, 5);
    wide.code(31, 5);
    fixedSymbol(wide, 256);
    const std::string data = wide.bytes + std::string(4 + 9, '\0');
    ASSERT_EQ(data.size(), 44u);
    const DecodedImage image = decodeCopy(pngWithData(1024, 1, 8, 6, false, data), 4);
    ASSERT_NE(image.pixels, nullptr);
    EXPECT_EQ(std::count(image.pixels.get(), image.pixels.get() + 4096, 0), 4096);
}

TEST(PngInflate, ZlibInflatesIntoOneBufferOfTheDatasSize)
{
    // 256 x 256 RGBA of noise, stored, which zlib inflates: the decoder
    // holds at once the gathered data (about 262.5 KB), the inflated data
    // of 262400 bytes and zlib's state (under 48 KiB), or after it the
    // inflated data and the image (262144). A buffer grown from a smaller
    // one would hold it twice over while it grows: past 3 x 262400.
    const DecodedImage image = decodeCopy(pngOfNoise(256, 256, 8, 6, false), 4);
    ASSERT_NE(image.pixels, nullptr);
    EXPECT_GT(decoderPeakBytes(), 262400u * 2);
    EXPECT_LT(decoderPeakBytes(), 262400u * 2 + 49152u + 1024u);
}

TEST(PngInflate, EitherInflaterGivesTheSamePixels)
{
    // 256 x 256 RGBA, 262400 bytes in 256 rows, may hold 2579 blocks. Its
    // data at level 9 is short enough for no more, and goes to the
    // decoder's own inflater; stored, or as noise, zlib inflates it.
    const struct {
        const char* what;
        std::string raw;
    } kinds[] = {{"rows of a gradient", pngScanlines(256, 256, false,
                                                     [](unsigned x, unsigned, std::string& out) {
                                                         out += std::string(4, static_cast<char>(x));
                                                     })},
                 {"noise", rowsOf(samples(256 * 256 * 4, 256), 1024)}};
    for (const auto& kind : kinds) {
        std::string pixels;
        for (std::size_t at = 0; at < kind.raw.size(); at += 1025) pixels += kind.raw.substr(at + 1, 1024);
        for (const int level : {9, 0}) {
            const std::string data = zlibCompressed(kind.raw, level, Z_DEFAULT_STRATEGY);
            SCOPED_TRACE(std::string(kind.what) + ", level " + std::to_string(level) + ", " +
                         std::to_string(data.size()) + " bytes");
            setDecodedImagesBottomRowFirst(false);
            const DecodedImage image = decodeCopy(pngWithData(256, 256, 8, 6, false, data), 4);
            ASSERT_NE(image.pixels, nullptr);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.pixels.get()), pixels.size()), pixels);
        }
    }
}

TEST(PngBudget, DataThatDoesNotInflateIsRefused)
{
    const std::string raw = rawScanlines(4, 4, 4);
    const std::string good = zlibCompressed(raw, 6, Z_DEFAULT_STRATEGY);
    const struct {
        const char* what;
        std::string data;
    } cases[] = {
        {"a bad zlib header", good.substr(0, 1) + static_cast<char>(good[1] ^ 1) + good.substr(2)},
        {"a preset dictionary", "\x78\xbb" + good.substr(2)},
        {"a compression method other than 8", "\x79\x18" + good.substr(2)},
        {"a stored block's length not matched by its complement",
         std::string("\x78\x01\x01\x05\x00\xfb\xff", 7) + raw.substr(0, 5)},
        {"reserved block type 3", std::string("\x78\x01\x07", 3)},
        {"nothing after the zlib header", std::string("\x78\x01", 2)},
        {"data cut in half", good.substr(0, good.size() / 2)},
        // All 68 bytes of the image in a stored block, then a block of
        // the reserved type: the data is damaged, if past the image.
        {"a reserved block after the whole image",
         std::string("\x78\x01\x00\x44\x00\xbb\xff", 7) + raw + std::string("\x07", 1)},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(decodes(pngWithData(4, 4, 8, 6, false, c.data), 4)) << c.what;
    }
    EXPECT_TRUE(decodes(pngWithData(4, 4, 8, 6, false, good), 4));
    // Noise, stored, which zlib inflates, cut in half: refused, without
    // reading past the data (the sanitizer build sees any read).
    const std::string data = zlibCompressed(rowsOf(samples(64 * 64 * 4, 256), 256), 6, Z_DEFAULT_STRATEGY);
    EXPECT_TRUE(decodes(pngWithData(64, 64, 8, 6, false, data), 4));
    EXPECT_FALSE(decodes(pngWithData(64, 64, 8, 6, false, data.substr(0, data.size() / 2)), 4));
}

TEST(PngBudget, AWholeLargeImageStillLoads)
{
    const unsigned width = 16384, height = 2048;
    std::string raw = rawScanlines(width, 1, 4);
    const std::string row = raw;
    for (unsigned y = 1; y < height; ++y) {
        raw += row;
    }
    const std::string png = pngWithData(width, height, 8, 6, false, zlibCompressed(raw, 1, Z_DEFAULT_STRATEGY));
    EXPECT_TRUE(decodes(png, 4));
    EXPECT_TRUE(decodes(png, 3));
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


TEST(PngData, TheHeaderSizesTheDataAndCountsItsRows)
{
    const struct {
        unsigned width, height, bitDepth, colourType;
        bool interlaced;
        unsigned long long bytes, rows;
    } cases[] = {
        {1, 1, 8, 6, false, 5, 1},            // a filter byte and 4 samples
        {1, 1, 16, 6, true, 9, 1},            // the first pass alone
        {3, 2, 8, 3, false, 8, 2},            // palette indices, a byte each
        {10, 1, 1, 0, false, 3, 1},           // 10 bits round up to 2 bytes
        {8, 8, 16, 6, true, 527, 15},         // all seven passes: 9+9+17+34+66+132+260
        {5, 3, 2, 0, true, 15, 7},            // pass 3 has no row: 2+2+0+2+2+4+3
        {16384, 16384, 16, 2, false, 1610629120, 16384},
        {4, 4, 8, 5, false, 0, 0},            // no such colour type
    };
    for (const auto& c : cases) {
        const PngDataSize size = pngDataSize(c.width, c.height, c.bitDepth, c.colourType, c.interlaced);
        EXPECT_EQ(size.bytes, c.bytes) << c.width << "x" << c.height;
        EXPECT_EQ(size.rows, c.rows) << c.width << "x" << c.height;
    }
}

TEST(PngBlocks, AnHonestEncoderEndsABlockEach127BytesTwoARowAndOneMore)
{
    const struct {
        unsigned long long bytes, rows, blocks;
    } cases[] = {
        {0, 0, 1}, {126, 0, 1}, {127, 0, 2}, {5, 1, 3}, {527, 15, 35}, {1610629120, 16384, 12714888},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(honestPngBlocks(c.bytes, c.rows), c.blocks) << c.bytes << " bytes, " << c.rows << " rows";
    }
    // A block is at least 10 bits.
    const unsigned long long compressed[][2] = {{0, 0}, {1, 0}, {2, 1}, {5, 4}, {10, 8}, {1u << 20, 838860}};
    for (const auto& c : compressed) {
        EXPECT_EQ(mostDeflateBlocks(c[0]), c[1]) << c[0] << " bytes";
    }
}

TEST(PngBlocks, OneBlockMoreThanAnHonestFilesIsRefusedOfEveryKind)
{
    // A 1 x 1 RGBA image, 5 bytes in one row: 3 blocks may hold it (0 + 2
    // + 1), 4 may not, whatever their kind, empty blocks first.
    const std::string pixel("\0\x10\x20\x30\x40", 5);
    for (const EmptyBlock kind : {EmptyBlock::fixed, EmptyBlock::stored, EmptyBlock::dynamic}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const DecodedImage image = decodeCopy(pngWithData(1, 1, 8, 6, false, zlibWithEmptyBlocks(2, kind, pixel)), 4);
        ASSERT_NE(image.pixels, nullptr);
        EXPECT_EQ(std::vector<unsigned char>(image.pixels.get(), image.pixels.get() + 4),
                  std::vector<unsigned char>({0x10, 0x20, 0x30, 0x40}));
        EXPECT_FALSE(decodes(pngWithData(1, 1, 8, 6, false, zlibWithEmptyBlocks(3, kind, pixel)), 4));
        // A mebibyte of them, and a hundred.
        const std::size_t perMebibyte = kind == EmptyBlock::fixed ? 838860 : kind == EmptyBlock::stored ? 209715 : 91180;
        EXPECT_FALSE(decodes(pngWithData(1, 1, 8, 6, false, zlibWithEmptyBlocks(perMebibyte, kind, pixel)), 4));
    }
    EXPECT_FALSE(decodes(pngWithData(1, 1, 8, 6, false, zlibWithEmptyBlocks(100 * 838860, EmptyBlock::fixed, pixel)), 4));
    // 4096 x 4096 grey, 16781312 bytes in 4096 rows, stored in 257 blocks:
    // 132136 + 8192 + 1 = 140329 blocks in all may hold it, the empty ones
    // after the data, of each kind.
    const std::string zeros(4096u * 4097u, '\0');
    for (const EmptyBlock kind : {EmptyBlock::fixed, EmptyBlock::stored, EmptyBlock::dynamic}) {
        SCOPED_TRACE(static_cast<int>(kind));
        EXPECT_TRUE(decodes(pngWithData(4096, 4096, 8, 0, false, zlibWithEmptyBlocksAfter(zeros, 140071, kind)), 4));
        EXPECT_FALSE(decodes(pngWithData(4096, 4096, 8, 0, false, zlibWithEmptyBlocksAfter(zeros, 140072, kind)), 4));
    }
    // Interlaced, the rows are the passes': 8 x 8 RGBA of 16 bits, 527
    // bytes in 15 rows, 35 blocks, one of them the data's.
    const std::string data(527, '\0');
    EXPECT_TRUE(decodes(pngWithData(8, 8, 16, 6, true, zlibWithEmptyBlocksAfter(data, 33, EmptyBlock::fixed)), 4));
    EXPECT_FALSE(decodes(pngWithData(8, 8, 16, 6, true, zlibWithEmptyBlocksAfter(data, 34, EmptyBlock::fixed)), 4));
}

TEST(PngBlocks, WhatZlibWritesAtEveryLevelAndMemoryLevelLoadsFlushedOrNot)
{
    // 64 x 16 RGBA of 16 bits: rows of 513 bytes, written as libpng does,
    // a flush after each row or none, at every level and memory level
    // (level 0 stores; memory level 1 ends a block every 127 symbols).
    const struct {
        const char* what;
        std::string raw;
    } kinds[] = {{"noise", rowsOf(samples(64 * 16 * 8, 256), 512)},
                 {"four values", rowsOf(samples(64 * 16 * 8, 4), 512)}};
    for (const auto& kind : kinds) {
        for (const int flush : {Z_NO_FLUSH, Z_SYNC_FLUSH, Z_FULL_FLUSH, Z_PARTIAL_FLUSH}) {
            for (int level = 0; level <= 9; ++level) {
                for (int memoryLevel = 1; memoryLevel <= 9; ++memoryLevel) {
                    const std::string file =
                        pngWithData(64, 16, 16, 6, false, zlibFlushedEveryRow(kind.raw, 513, flush, memoryLevel, level));
                    EXPECT_TRUE(decodes(file, 4)) << kind.what << ", flush " << flush << ", level " << level
                                                  << ", memory level " << memoryLevel;
                }
            }
        }
        for (const int strategy : {Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED}) {
            EXPECT_TRUE(decodes(pngWithData(64, 16, 16, 6, false,
                                            zlibFlushedEveryRow(kind.raw, 513, Z_SYNC_FLUSH, 1, 6, strategy)),
                                4))
                << kind.what << ", strategy " << strategy;
        }
    }
    // Wide and narrow, at the smallest memory level: 16-bit noise of 4096
    // x 4 and a column of 16384 RGBA pixels flushed every row.
    const std::string wide = rowsOf(samples(4096 * 4 * 8, 256), 4096 * 8);
    EXPECT_TRUE(decodes(pngWithData(4096, 4, 16, 6, false, zlibFlushedEveryRow(wide, wide.size(), Z_NO_FLUSH, 1)), 4));
    const std::string column = rowsOf(samples(16384 * 4, 256), 4);
    EXPECT_TRUE(decodes(pngWithData(1, 16384, 8, 6, false, zlibFlushedEveryRow(column, 5, Z_SYNC_FLUSH, 1)), 4));
    EXPECT_TRUE(decodes(pngWithData(1, 16384, 8, 6, false, zlibFlushedEveryRow(column, 5, Z_PARTIAL_FLUSH, 1)), 4));
    // Interlaced, its passes' rows in one stream.
    const std::string passes = pngScanlines(64, 64, true, [](unsigned x, unsigned y, std::string& out) {
        for (unsigned sample = 0; sample < 8; ++sample) out += static_cast<char>((x * 7919 + y * 104729 + sample * 31) >> 3);
    });
    EXPECT_TRUE(decodes(pngWithData(64, 64, 16, 6, true, zlibFlushedEveryRow(passes, passes.size(), Z_NO_FLUSH, 1)), 4));
}

TEST(PngBlocks, AStreamWithNothingAfterItsFinalBlockLoads)
{
    // Without zlib's checksum, and an iPhone's CgBI file, its data raw
    // deflate: noise, which zlib inflates, and zeros, which the decoder's
    // own inflater does, each to the pixels it holds.
    const struct {
        const char* what;
        std::string raw;
    } kinds[] = {{"noise", rowsOf(samples(32 * 32 * 4, 256), 128)}, {"zeros", rowsOf(std::string(32 * 32 * 4, '\0'), 128)}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.what);
        std::string pixels;
        for (std::size_t at = 0; at < kind.raw.size(); at += 129) pixels += kind.raw.substr(at + 1, 128);
        const std::string zlib = zlibCompressed(kind.raw, 6, Z_DEFAULT_STRATEGY);
        const std::string unchecked = zlib.substr(0, zlib.size() - 4);
        const std::string cgbi = pngOfChunks({{"CgBI", std::string("\x50\x00\x20\x06", 4)},
                                              {"IHDR", pngHeader(32, 32, 8, 6, false)},
                                              {"IDAT", zlibCompressed(kind.raw, 6, Z_DEFAULT_STRATEGY, true)},
                                              {"IEND", ""}});
        for (const std::string& file : {pngWithData(32, 32, 8, 6, false, unchecked), cgbi}) {
            setDecodedImagesBottomRowFirst(false);
            const DecodedImage image = decodeCopy(file, 4);
            ASSERT_NE(image.pixels, nullptr);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.pixels.get()), pixels.size()), pixels);
        }
    }
}

TEST(PngCut, APngCutAtAnyOffsetIsRefusedWithoutReadingPastIt)
{
    // A small palette PNG with its data in three chunks, cut at every
    // length: refused until the end chunk's length and type are whole (the
    // decoder reads no CRC), loaded from there (the sanitizer build sees
    // any read past the cut).
    const std::string png = withDataChunks(encodePng(3, 2, 8, 3, {0, 1, 2, 3, 3, 2}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
                                           "ddd");
    ASSERT_TRUE(decodes(png, 4));
    for (size_t keep = 0; keep < png.size(); ++keep) {
        std::vector<unsigned char> cut(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(keep));
        const bool loads = decodeImage(cut.data(), cut.size(), 4, 16384).pixels != nullptr;
        EXPECT_EQ(loads, keep >= png.size() - 4) << keep << " of " << png.size();
    }
}

TEST(PngBudget, TallWideAndSquareImagesOnBothSidesOfTheBudget)
{
    // 16-bit RGBA, interlaced, the costliest honest kind, at 262144 pixels
    // in three shapes; its data, D bytes, as zeros or as noise, loads. The
    // inflate buffer holds D and doubles as data past the image comes,
    // the old and the new held while it grows. Zeros to 2 D load (3 D
    // held); past that the buffer doubles again, to 6 D held, past the
    // budget. Noise, which hardly compresses, brings a file as large as
    // its data, and the budget's room for the file with it: to 8 D it
    // loads, past that it is refused.
    const struct {
        unsigned width, height;
    } shapes[] = {{16, 16384}, {16384, 16}, {512, 512}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height));
        const size_t d = pngDataBytes(shape.width, shape.height, 16, 6, true);
        EXPECT_TRUE(decodes(pngOfZeros(shape.width, shape.height, 16, 6, true), 4));
        EXPECT_TRUE(decodes(pngOfZeros(shape.width, shape.height, 16, 6, true, d), 4));
        EXPECT_FALSE(decodes(pngOfZeros(shape.width, shape.height, 16, 6, true, d + 1), 4));
        EXPECT_TRUE(decodes(pngOfNoise(shape.width, shape.height, 16, 6, true), 4));
        EXPECT_TRUE(decodes(pngOfNoise(shape.width, shape.height, 16, 6, true, 7 * d), 4));
        EXPECT_FALSE(decodes(pngOfNoise(shape.width, shape.height, 16, 6, true, 7 * d + 1), 4));
    }
}

TEST(PngCut, DataAfterTheEndChunkIsNotTheImages)
{
    // The decoder reads nothing past IEND: data split around it is cut
    // short, and refused; whole before it, it loads whatever follows.
    const std::string raw = rawScanlines(4, 4, 4);
    const std::string zlib = zlibCompressed(raw, 6, Z_DEFAULT_STRATEGY);
    const std::string header = pngHeader(4, 4, 8, 6, false);
    const std::string half = zlib.substr(0, zlib.size() / 2);
    const std::string rest = zlib.substr(zlib.size() / 2);
    EXPECT_FALSE(decodes(pngOfChunks({{"IHDR", header}, {"IDAT", half}, {"IEND", ""}, {"IDAT", rest}}), 4));
    EXPECT_TRUE(decodes(pngOfChunks({{"IHDR", header}, {"IDAT", zlib}, {"IEND", ""}, {"IDAT", "garbage"}}), 4));
}

#if !defined(_WIN32)
namespace {

// Whether the program was built with AddressSanitizer, which reserves
// terabytes of address space: no limit on it leaves room to run.
constexpr bool addressSanitized =
#if defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

// In a child process limited to what it holds now and headroom bytes more,
// whether the file decodes; -1 when the decode threw, as an allocation
// failure let through would, ending the viewer.
int decodesWithin(const std::string& path, std::size_t headroom)
{
    const pid_t child = fork();
    if (child == 0) {
        long pages = 0;
        std::FILE* statm = std::fopen("/proc/self/statm", "r");
        if (statm == nullptr || std::fscanf(statm, "%ld", &pages) != 1) _exit(3);
        std::fclose(statm);
        const rlim_t held = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
        const rlimit limit{held + headroom, held + headroom};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
        try {
            _exit(decodeImageFile(path.c_str(), 4, 16384).pixels != nullptr ? 1 : 0);
        } catch (...) {
            _exit(4); // what would have ended the viewer
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) <= 1 ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(ImageMemory, WhereMemoryRunsOutTheImageIsRefusedAndTheProcessGoesOn)
{
    if (addressSanitized) {
        GTEST_SKIP() << "AddressSanitizer's reserved address space leaves no room for a limit on it";
    }
    // 4096 x 4096 RGBA of 16-bit noise: a file of 134 MB, which the decoder
    // gathers (134 MB), inflates (134 MB) and converts (64 MB). With room
    // for all of it, it loads; with room for the file alone, or not even
    // for that, it is refused, and the process goes on.
    const std::string dir = makeScratchDir();
    const std::string path = dir + "/noise.png";
    writeFile(path, pngOfNoise(4096, 4096, 16, 6, false));
    const std::size_t mebibyte = 1u << 20;
    EXPECT_EQ(decodesWithin(path, 1024 * mebibyte), 1);
    EXPECT_EQ(decodesWithin(path, 200 * mebibyte), 0) << "the file fits, its data does not";
    EXPECT_EQ(decodesWithin(path, 64 * mebibyte), 0) << "the file does not fit";
    std::remove(path.c_str());
}
#endif
