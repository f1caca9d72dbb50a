/*
 * Builds JPEG and PNG files byte by byte, or reads them from the source tree, and checks which
 * ones the layout readers and the image decoder accept and what pixels come out. The JPEG half
 * asks two questions of a file: what the table check says through tablesSound and, in several
 * tests, whether a whole decode succeeds. The PNG half does the same with readPngLayout, which may
 * change the buffer it is given, and with decodeCopy, whose pixels are compared byte for byte. Row
 * order is a global setting of the decoder, so the tests that compare images of several rows set
 * it before they decode.
 */
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include "image/decode_image.h"
#include "image/jpeg_layout.h"
#include "image/png_layout.h"
#include "support/decoding.h"
#include "support/hostile_images.h"
#include "support/image_files.h"
#include "support/scratch_files.h"

namespace {

// The build passes the source tree's path as a macro. As a namespace-scope string it is filled in
// during start-up, so use it from test bodies, which run after that, and not to initialise globals
// in other files.
const std::string repo = KESTROVALIM_SOURCE_DIR;

// Runs only the layout walk, without decoding. True means that the walk found no reason to refuse,
// so data that is not a JPEG also gives true.
bool tablesSound(const std::string& jpeg)
{
    return readJpegLayout(data(jpeg), jpeg.size()).huffmanTablesSound;
}

// A Huffman table segment whose 16 counts add up to the given total.
std::string huffmanSegment(unsigned total, unsigned declaredLength)
{
    // The length field counts its own two bytes, the table's class and number byte, the 16 counts
    // and the symbols, but not the marker. A well-formed table of 300 symbols therefore declares 2
    // + 17 + 300 = 319, written as 0x01 0x3f. The caller passes the length separately so that it
    // can disagree with the counts, and must append the symbols itself.
    std::string segment = "\xff\xc4";
    segment += static_cast<char>(declaredLength >> 8);
    segment += static_cast<char>(declaredLength & 0xff);
    segment += '\x00'; // DC table 0
    for (int i = 0; i < 16; ++i) {
        // A count is one byte, so the total is spread from the shortest code length on: 300
        // becomes 255, 45 and then zeros. Sixteen counts hold at most 16 x 255 = 4080, and
        // anything above that would be dropped.
        const unsigned count = total > 255 ? 255 : total;
        segment += static_cast<char>(count);
        total -= count;
    }
    return segment;
}

} // namespace

TEST(JpegHuffmanCheck, RealJpegsPass)
{
    // The positive control: a check that refused everything would pass the tests below, but not
    // this one. It covers a progressive file as well as the project's own image.
    for (const char* path : {"/resources/image_icon1.jpg", "/tests/fixtures/progressive.jpg"}) {
        const std::string bytes = readFile(repo + path);
        EXPECT_TRUE(tablesSound(bytes)) << path;
        EXPECT_TRUE(decodes(bytes, 3)) << path;
    }
    const std::string png = readFile(repo + "/resources/image_icon2_w_transparency.png");
    EXPECT_TRUE(tablesSound(png)) << "not a JPEG: left to the decoder";
}

TEST(JpegHuffmanCheck, TablesOfMoreThan256SymbolsAreRefusedWhereverTheDecoderWouldReadThem)
{
    const std::string soi = "\xff\xd8";
    // Every entry has counts that add up to more than 256, each reached in a different way. For
    // the second table of a segment, substr(4) cuts off the marker and length, so that its 17
    // bytes follow straight after the first table's two symbols. In the last entry sixteen fill
    // bytes are read as counts, 16 x 255 = 4080.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"after the start", soi + huffmanSegment(300, 2 + 17 + 300) + std::string(300, '\x01')},
        {"after stray bytes", soi + "\x12\x34\x00" + huffmanSegment(257, 2 + 17 + 257)},
        {"running past a short segment", soi + huffmanSegment(4000, 2 + 5)},
        {"behind fill bytes", "\xff\xff\xff\xd8" + huffmanSegment(1000, 2 + 17 + 1000)},
        {"as the second table of a segment",
         soi + huffmanSegment(2, 2 + 19 + 17 + 300) + "\x01\x02" + huffmanSegment(300, 0).substr(4)},
        // One byte is left of the segment after its table: the decoder reads
        // a table from it, and its counts from the fill bytes after.
        {"from the last byte of a segment",
         soi + huffmanSegment(0, 2 + 17 + 1) + std::string(1, '\x00') + std::string(20, '\xff')},
    };
    for (const auto& c : cases) {
        // Both are asked because they can fail apart: the check could be right while the decoding
        // path does not act on it.
        EXPECT_FALSE(tablesSound(c.bytes)) << c.what;
        EXPECT_FALSE(decodes(c.bytes, 3)) << c.what;
    }
    // The counts are 255 and 1, the largest total allowed. Only the check is asked, since these
    // bytes hold no frame or scan and could not decode as an image.
    const std::string fits = soi + huffmanSegment(256, 2 + 17 + 256) + std::string(256, '\x01');
    EXPECT_TRUE(tablesSound(fits)) << "exactly 256 fits";
    // The project's own image with one table more, for a DC table it does not
    // use, of 255 codes of 8 bits and some of 9: loaded while it holds 256
    // symbols, refused at 257.
    const std::string image = readFile(repo + "/resources/image_icon1.jpg");
    // With 255 codes of 8 bits, one 8-bit prefix is left, which is room for exactly two codes of 9
    // bits. One or two such codes are therefore both possible as code lengths, and the two files
    // differ only in holding 256 or 257 symbols. That pins the refusal to the count.
    const auto withTable = [&](unsigned nineBitCodes) {
        const unsigned total = 255 + nineBitCodes;
        std::string table = "\xff\xc4";
        table += static_cast<char>((2 + 17 + total) >> 8);
        table += static_cast<char>((2 + 17 + total) & 0xff);
        table += '\x03'; // DC table 3
        for (unsigned bits = 1; bits <= 16; ++bits) {
            table += static_cast<char>(bits == 8 ? 255 : bits == 9 ? nineBitCodes : 0);
        }
        table += std::string(total, '\x01');
        // The table goes right after the two bytes that start the image, and the rest of the file
        // follows unchanged, so the image's own tables and scan still apply.
        return image.substr(0, 2) + table + image.substr(2);
    };
    EXPECT_TRUE(decodes(withTable(1), 3));
    EXPECT_FALSE(decodes(withTable(2), 3));
}

namespace {

// One 8x8 grey frame, sequential (0xc0) or progressive (0xc2).
std::string frameHeader(unsigned char kind)
{
    // The second piece is built with an explicit length of 11 because it contains zero bytes, at
    // which a plain literal would end. Its first two bytes are the segment length, also 11; then
    // come 8 bits a sample, height 8, width 8 and one component, numbered 1.
    return std::string("\xff\xd8\xff") + static_cast<char>(kind) +
           std::string("\x00\x0b\x08\x00\x08\x00\x08\x01\x01\x11\x00", 11);
}

// A table with no codes, of class 0 (DC) or 1 (AC).
std::string emptyTable(unsigned char classAndId)
{
    // The high nibble of the argument is the class and the low one the table number, so 0x13 is AC
    // table 3. The declared length is 0x13 = 19: two length bytes, this byte and 16 zero counts.
    // Having no codes, the table needs no symbols after it, yet it counts as defined.
    return std::string("\xff\xc4\x00\x13", 4) + static_cast<char>(classAndId) + std::string(16, '\0');
}

// A scan of component 1 with both table selectors 0.
std::string scan(unsigned char spectralStart, unsigned char spectralEnd, unsigned char successive)
{
    // The declared length of 8 covers itself, the component count, one component with its
    // selectors, and the three parameters. The two bytes at the end lie outside the segment and
    // stand as the scan's coded data.
    return std::string("\xff\xda\x00\x08\x01\x01\x00", 7) + static_cast<char>(spectralStart) +
           static_cast<char>(spectralEnd) + static_cast<char>(successive) + std::string("\x12\x34");
}

} // namespace

TEST(JpegHuffmanCheck, ScansMayOnlyUseTablesDefinedBeforeThem)
{
    // The tables are numbered 0, matching the selectors that scan() writes. Entries that need
    // other selectors spell out their scan header by hand.
    const std::string dc = emptyTable(0x00), ac = emptyTable(0x10);
    // Which table a scan needs follows from its parameters. A sequential scan needs both. A
    // progressive scan starting at 0 carries DC values, and one starting at 1 carries AC values.
    // The high nibble of the successive byte is zero in a first pass and non-zero in a refinement:
    // 0x08 is still a first pass, with low bit 8, while 0x10 refines. DC refinement reads plain
    // bits and needs no table, but AC refinement still reads codes.
    const struct {
        const char* what;
        std::string bytes;
        bool sound;
    } cases[] = {
        {"sequential scan, no tables", frameHeader(0xc0) + scan(0, 63, 0), false},
        {"sequential scan, DC table only", frameHeader(0xc0) + dc + scan(0, 63, 0), false},
        {"sequential scan, both tables", frameHeader(0xc0) + dc + ac + scan(0, 63, 0), true},
        {"tables defined after the scan", frameHeader(0xc0) + scan(0, 63, 0) + dc + ac, false},
        {"progressive DC scan, DC table", frameHeader(0xc2) + dc + scan(0, 0, 0x00), true},
        {"progressive DC scan, no table", frameHeader(0xc2) + scan(0, 0, 0x00), false},
        {"progressive DC scan of low bit 8, no table", frameHeader(0xc2) + scan(0, 0, 0x08), false},
        {"progressive DC refinement, no table", frameHeader(0xc2) + scan(0, 0, 0x10), true},
        {"progressive AC scan, DC table only", frameHeader(0xc2) + dc + scan(1, 5, 0x00), false},
        {"progressive AC scan, AC table", frameHeader(0xc2) + ac + scan(1, 5, 0x00), true},
        {"progressive AC refinement, no table", frameHeader(0xc2) + dc + scan(1, 5, 0x10), false},
        {"the highest table number, defined and used", frameHeader(0xc0) + emptyTable(0x03) + emptyTable(0x13) +
             std::string("\xff\xda\x00\x08\x01\x01\x33\x00\x3f\x00\x12\x34", 12), true},
        {"a table number past the highest", frameHeader(0xc0) + dc + ac +
             std::string("\xff\xda\x00\x08\x01\x01\x04\x00\x3f\x00\x12\x34", 12), false},
        {"fill bytes and nothing more at the end", frameHeader(0xc0) + dc + ac + scan(0, 63, 0) + "\xff\xff", true},
        {"fill bytes where the start of the image should be", "\xff\xff", true},
        {"a DC table number past the highest", frameHeader(0xc0) + dc + ac +
             std::string("\xff\xda\x00\x08\x01\x01\x40\x00\x3f\x00\x12\x34", 12), false},
        {"the fourth component of a scan with a table not defined",
         std::string("\xff\xd8\xff\xc0\x00\x14\x08\x00\x08\x00\x08\x04"
                     "\x01\x11\x00\x02\x11\x00\x03\x11\x00\x04\x11\x00", 24) + dc + ac +
             std::string("\xff\xda\x00\x0e\x04\x01\x00\x02\x00\x03\x00\x04\x11\x00\x3f\x00\x12\x34", 18),
         false},
        {"a table of class 2", frameHeader(0xc0) + emptyTable(0x20) + dc + ac + scan(0, 63, 0), false},
        // The high nibble of a scan's selectors is its DC table, the low one
        // its AC table.
        {"DC table 1 and AC table 0 defined, selected so",
         frameHeader(0xc0) + emptyTable(0x01) + ac + std::string("\xff\xda\x00\x08\x01\x01\x10\x00\x3f\x00\x12\x34", 12),
         true},
        {"DC table 1 and AC table 0 defined, selected the other way",
         frameHeader(0xc0) + emptyTable(0x01) + ac + std::string("\xff\xda\x00\x08\x01\x01\x01\x00\x3f\x00\x12\x34", 12),
         false},
        {"a progressive AC scan of table 4", frameHeader(0xc2) + ac +
             std::string("\xff\xda\x00\x08\x01\x01\x04\x01\x05\x00\x12\x34", 12), false},
        {"a table numbered 4", frameHeader(0xc0) + emptyTable(0x04) + dc + ac + scan(0, 63, 0), false},
    };
    for (const auto& c : cases) {
        // Only the check is asked, not the decoder: tables without codes cannot decode the scan's
        // data, so a decode would tell nothing about the entries marked sound.
        EXPECT_EQ(tablesSound(c.bytes), c.sound) << c.what;
    }
}

TEST(ImageDecode, EmptyDataChunksAreHiddenFromTheDecoder)
{
    // Legal PNG, but the decoder would copy the first empty chunk's zero
    // bytes to a buffer it has not allocated yet.
    const std::vector<unsigned char> pixels = patternPixels(7, 5, 4);
    const std::string png = writePng(7, 5, 4, pixels);
    const struct {
        // One letter for each data chunk in file order, e for an empty one and d for one with
        // data. A layout of empty chunks alone has no image data, so it must fail to load.
        const char* layout;
        bool loads;
    } cases[] = {{"ed", true}, {"eed", true}, {"ded", true}, {"dedd", true}, {"de", true},
                 {"e", false}, {"ee", false}};
    // The setting is global to the decoder and may be left over from another test. Flipped rows
    // would make the comparison with the pixels as written fail.
    stbi_set_flip_vertically_on_load(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        const DecodedImage image = decodeCopy(withDataChunks(png, c.layout), 4);
        // An assertion rather than an expectation, because the comparison below reads through the
        // pointer.
        ASSERT_EQ(image.pixels != nullptr, c.loads);
        if (c.loads) {
            EXPECT_EQ(std::vector<unsigned char>(image.pixels.get(), image.pixels.get() + pixels.size()), pixels);
        }
    }
    // The walk renames each empty IDAT chunk before the first with data to
    // "idAt", and changes nothing else; it stops at that first one.
    std::string file = withDataChunks(png, "eede");
    const size_t firstEmpty = 33; // the signature and the header chunk
    // Copied before the walk, because readPngLayout edits the buffer in place and the two are
    // compared afterwards.
    std::string expected = file;
    // A chunk is a 4-byte length, a 4-byte type, its data and a 4-byte checksum. The type is thus
    // 4 bytes in, and an empty chunk takes 12 bytes in all, which puts the second one's type at 33
    // + 12 + 4 = 49. The last chunk of "eede" is empty too but comes after data, so it keeps its
    // name.
    expected.replace(firstEmpty + 4, 4, "idAt");
    expected.replace(firstEmpty + 12 + 4, 4, "idAt");
    const PngLayout layout = readPngLayout(reinterpret_cast<unsigned char*>(&file[0]), file.size());
    EXPECT_TRUE(layout.headerSeen);
    EXPECT_EQ(layout.width, 7u);
    EXPECT_EQ(layout.height, 5u);
    EXPECT_EQ(file, expected);
    // The finding itself, the project's second image with an empty IDAT first.
    const std::string finding = readFile(repo + "/tests/fixtures/fuzz/png_empty_first_idat.png");
    EXPECT_TRUE(decodes(finding, 4));
}

TEST(ImageDecode, TheHeaderIsFoundFirstOrAfterAnIphonesChunk)
{
    // The sides differ, so a reader that swapped them would be caught, and 300 does not fit in one
    // byte, so the byte order matters too.
    const std::string header = pngHeader(300, 200, 8, 6, false);
    const struct {
        const char* what;
        std::string file;
        bool seen;
    } cases[] = {
        {"first", pngOfChunks({{"IHDR", header}, {"IEND", ""}}), true},
        {"after CgBI", pngOfChunks({{"CgBI", "\x50\x00\x20\x06"}, {"IHDR", header}, {"IEND", ""}}), true},
        {"after another chunk", pngOfChunks({{"tEXt", "a"}, {"IHDR", header}, {"IEND", ""}}), false},
        {"a header too short", pngOfChunks({{"IHDR", header.substr(0, 7)}, {"IEND", ""}}), false},
        {"no header", pngOfChunks({{"IEND", ""}}), false},
        {"not a PNG", "\x89PNG\r\n\x1a", false},
    };
    for (const auto& c : cases) {
        // The table is const and the walk takes a buffer it may write to, so each entry is copied
        // first.
        std::string file = c.file;
        const PngLayout layout = readPngLayout(reinterpret_cast<unsigned char*>(&file[0]), file.size());
        EXPECT_EQ(layout.headerSeen, c.seen) << c.what;
        // Width and height are checked only where a header was found; the other entries promise
        // nothing about them.
        if (c.seen) {
            EXPECT_EQ(layout.width, 300u) << c.what;
            EXPECT_EQ(layout.height, 200u) << c.what;
        }
    }
}

TEST(ImageDecode, FloodsOfTinySegmentsAndChunksLoadAsTheImage)
{
    stbi_set_flip_vertically_on_load(false);
    const std::string jpeg = readFile(repo + "/resources/image_icon1.jpg");
    const std::string png = readFile(repo + "/resources/image_icon2_w_transparency.png");
    const DecodedImage jpegPixels = decodeCopy(jpeg, 3);
    const DecodedImage pngPixels = decodeCopy(png, 4);
    ASSERT_NE(jpegPixels.pixels, nullptr);
    ASSERT_NE(pngPixels.pixels, nullptr);
    // These sizes bound the comparisons below, which read that many bytes from both images. They
    // rely on both files being 512 x 512 and on the channel counts asked for in the decodes above.
    const size_t jpegBytes = 512u * 512u * 3u, pngBytes = 512u * 512u * 4u;
    const struct {
        const char* what;
        std::string file;
        int channels;
        // A reference to one of the two images decoded above, which outlive this table, so each
        // plain file is decoded once however many entries compare with it.
        const DecodedImage& expected;
        size_t bytes;
    } cases[] = {
        {"250000 empty comment segments", jpegWithSegmentFlood(jpeg, 250000, 0xfe, 0), 3, jpegPixels, jpegBytes},
        {"100000 application segments of 100 bytes", jpegWithSegmentFlood(jpeg, 100000, 0xe1, 100), 3, jpegPixels,
         jpegBytes},
        {"data chunks of one byte", pngWithDataInChunksOf(png, 1), 4, pngPixels, pngBytes},
        {"100000 empty ancillary chunks", pngWithChunkFlood(png, 100000, "tEXt"), 4, pngPixels, pngBytes},
        {"100000 empty data chunks", pngWithChunkFlood(png, 100000, "IDAT"), 4, pngPixels, pngBytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DecodedImage image = decodeCopy(c.file, c.channels);
        ASSERT_NE(image.pixels, nullptr);
        EXPECT_TRUE(std::equal(image.pixels.get(), image.pixels.get() + c.bytes, c.expected.pixels.get()));
    }
}

TEST(ImageDecode, TheFuzzersFindingsAreRefused)
{
    for (const char* name : {"jpeg_huffman_counts_over_256.jpg", "jpeg_huffman_table_after_stray_bytes.jpg",
                             "jpeg_scan_with_undefined_huffman_table.jpg"}) {
        const std::string bytes = readFile(repo + "/tests/fixtures/fuzz/" + name);
        // Asked for with 3 and with 4 channels, since the refusal must not depend on the output
        // format.
        EXPECT_FALSE(decodes(bytes, 3)) << name;
        EXPECT_FALSE(decodes(bytes, 4)) << name;
    }
}

TEST(ImageDecode, RowsComeTopFirstUntilBottomFirstIsAskedFor)
{
    // 1 x 2 RGBA: a red row over a blue one, as the file stores them.
    const std::string png = writePng(1, 2, 4, {255, 0, 0, 255, 0, 0, 255, 255});
    // Going back to false shows that the setting can be undone, and leaves top row first for
    // whatever runs next.
    for (const bool bottomFirst : {false, true, false}) {
        setDecodedImagesBottomRowFirst(bottomFirst);
        const DecodedImage image = decodeCopy(png, 4);
        ASSERT_NE(image.pixels, nullptr);
        // Byte 0 is the first row's red and byte 6 the second row's blue (4 bytes of the first
        // pixel, then 2). With the red row on top both are 255. With the blue row first both are
        // 0, so a flip that moved only one row would show.
        EXPECT_EQ(image.pixels[0], bottomFirst ? 0 : 255) << (bottomFirst ? "bottom row first" : "top row first");
        EXPECT_EQ(image.pixels[6], bottomFirst ? 0 : 255) << (bottomFirst ? "bottom row first" : "top row first");
    }
}

TEST(ImageDecode, SizeLimitsAreCheckedFromTheHeaderFirst)
{
    const std::string small = writePng(20, 10, 4, patternPixels(20, 10, 4));
    // The third argument is the longest side allowed, itself included, and it applies to width and
    // height alike.
    DecodedImage image = decodeCopy(small, 4, 20);
    EXPECT_NE(image.pixels, nullptr) << "a side equal to the limit is fine";
    EXPECT_EQ(image.width, 20);
    EXPECT_EQ(image.height, 10);

    image = decodeCopy(small, 4, 19);
    EXPECT_EQ(image.pixels, nullptr) << "wider than the limit";
    // A 60000 x 60000 claim would need 14 GB if it were believed.
    const std::string huge = encodePng(60000, 60000, 8, 6, patternPixels(2, 2, 4));
    // The file carries only the pixels of a 2 x 2 pattern, so its header claims far more than its
    // data could fill.
    EXPECT_FALSE(decodes(huge, 4));
    EXPECT_FALSE(decodes("", 3));
    // A side of one pixel is a side like any other.
    EXPECT_TRUE(decodes(writePng(7, 1, 4, patternPixels(7, 1, 4)), 4)) << "one row";
    EXPECT_TRUE(decodes(writePng(1, 7, 4, patternPixels(1, 7, 4)), 4)) << "one column";
    EXPECT_TRUE(decodes(writePng(1, 1, 4, patternPixels(1, 1, 4)), 4)) << "one pixel";
    EXPECT_NE(decodeCopy(writePng(1, 1, 4, patternPixels(1, 1, 4)), 4, 1).pixels, nullptr) << "a limit of 1";
    // Zero is a real limit that a side of 1 already exceeds, not a way of asking for no limit.
    EXPECT_EQ(decodeCopy(writePng(1, 1, 4, patternPixels(1, 1, 4)), 4, 0).pixels, nullptr) << "a limit of 0";
    EXPECT_NE(decodeCopy(writePng(10, 20, 4, patternPixels(10, 20, 4)), 4, 20).pixels, nullptr)
        << "a height equal to the limit";
}

// The bound is side x (side x 4 + 1) bytes, plus a hundredth of that, plus 1 MiB, capped at the
// largest int. At 65536 the first term alone is about 17 billion, so the cap decides; at 16384 the
// sum is about 1.09 billion and stays below it.
TEST(ImageFile, TheImageBoundHoldsAnUncompressedMaximumTextureAndFitsTheDecoder)
{
    // A 16384 x 16384 RGBA image stored without compression: 1 GiB of
    // pixels and a filter byte per row.
    EXPECT_GT(maxImageFileBytes(16384), 16384ull * (16384 * 4 + 1));
    // The product is 2147516416, just past what a 32-bit int holds, which is why it starts with an
    // unsigned 64-bit factor.
    EXPECT_LT(maxImageFileBytes(16384), 2ull * 16384 * (16384 * 4 + 1));
    // The decoder counts bytes in an int.
    EXPECT_EQ(maxImageFileBytes(65536), 2147483647u);
    EXPECT_GT(maxImageFileBytes(512), 512u * 512 * 4);
    // The rule itself, at sides small enough to work out by hand: side rows
    // of a filter byte and 4 bytes a pixel, a hundredth more, and 1 MiB.
    EXPECT_EQ(maxImageFileBytes(100), 40100u + 401u + 1048576u);
    // The hundredth is an integer division, so 5 / 100 adds nothing.
    EXPECT_EQ(maxImageFileBytes(1), 5u + 0u + 1048576u);
    EXPECT_EQ(maxImageFileBytes(0), 1048576u) << "no texture at all: room for metadata alone";
}

// A palette image's pixels past its palette's entries are zero, not what the
// stack held: here the palette of the image decoded before, whose every
// entry is (171, 205, 239).
TEST(ImageDecode, PixelsPastThePalettesEntriesAreZeroWhateverCameBefore)
{
    // One row in which the pixel at x has index x, so a failure at x names the palette entry at
    // fault. With a single row, the row order set by other tests makes no difference.
    const std::vector<unsigned char> everyIndex = [] {
        std::vector<unsigned char> rows(256);
        for (int i = 0; i < 256; ++i) {
            rows[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
        }
        return rows;
    }();
    std::vector<unsigned char> fullPalette;
    for (int i = 0; i < 256; ++i) {
        fullPalette.insert(fullPalette.end(), {171, 205, 239});
    }
    const std::string before = encodePng(256, 1, 8, 3, everyIndex, fullPalette);
    // Six bytes make two entries, so indexes 2 to 255 point past the palette.
    const std::string twoEntries = encodePng(256, 1, 8, 3, everyIndex, {10, 20, 30, 40, 50, 60});
    for (const int channels : {3, 4}) {
        SCOPED_TRACE(channels);
        // Must come directly before the decode under test: it is what leaves the full palette's
        // colours behind for a stale read to pick up. It is repeated for each channel count.
        ASSERT_TRUE(decodes(before, channels));
        const DecodedImage image = decodeCopy(twoEntries, channels);
        ASSERT_NE(image.pixels, nullptr);
        ASSERT_EQ(image.width, 256);
        for (int x = 0; x < 256; ++x) {
            const unsigned char* p = &image.pixels[static_cast<std::size_t>(x * channels)];
            const std::vector<int> pixel(p, p + channels);
            // The two entries opaque (no transparency chunk); past them, zeros in every channel.
            const std::vector<int> expected = x == 0 ? std::vector<int>{10, 20, 30, 255} :
                                              x == 1 ? std::vector<int>{40, 50, 60, 255} :
                                                       std::vector<int>{0, 0, 0, 0};
            // The expected pixel is written with four channels and cut to the number asked for, so
            // index 0 is 10, 20, 30 at three channels and gains 255 at four.
            EXPECT_EQ(pixel, std::vector<int>(expected.begin(), expected.begin() + channels)) << "index " << x;
        }
    }
}

TEST(SiteImages, TheBrowsersCopiesDecodeToTheSamePixels)
{
    // web/resources/ holds the images coded again in fewer bytes
    // (tools/make_site_images.sh): the same pixels in both slots, and not
    // the same bytes.
    setDecodedImagesBottomRowFirst(false);
    // The first pair is spelled out because it gives the list its element type; the second is
    // converted to it. The number is the channel count asked of the decoder.
    for (const auto& [name, channels] : {std::pair<const char*, int>{"image_icon1.jpg", 3},
                                        {"image_icon2_w_transparency.png", 4}}) {
        SCOPED_TRACE(name);
        const std::string original = readFile(repo + "/resources/" + name);
        const std::string copy = readFile(repo + "/web/resources/" + name);
        // Strictly smaller, so a plain copy of the original fails here even though its pixels
        // would match.
        EXPECT_LT(copy.size(), original.size());
        const DecodedImage expected = decodeCopy(original, channels);
        const DecodedImage image = decodeCopy(copy, channels);
        ASSERT_NE(expected.pixels, nullptr);
        ASSERT_NE(image.pixels, nullptr);
        // Equal sizes are required before the comparison, which takes its byte count from the copy
        // and would otherwise read past the end of a smaller original.
        ASSERT_EQ(image.width, expected.width);
        ASSERT_EQ(image.height, expected.height);
        const std::size_t bytes = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) *
                                  static_cast<std::size_t>(channels);
        EXPECT_TRUE(std::equal(image.pixels.get(), image.pixels.get() + bytes, expected.pixels.get()));
    }
}
