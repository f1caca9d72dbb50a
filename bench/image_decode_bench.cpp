// What loading an image costs the viewer against stb alone, and what each
// kind of costly file costs against an honest one of its size: wall time,
// and the peak of resident memory over the file itself. Each decode runs in
// a fresh process, as the viewer's one load of each image at start does:
// the file is made first, then a new process reads it and decodes it once.
// stb alone is stb_image as any program builds it (stb_alone.c).
//   bench_image_decode [--rounds N]
//   bench_image_decode --decode viewer|stb CHANNELS FILE    one decode
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <zlib.h>

#include "bench/stb_alone.h"
#include "image/decode_image.h"
#include "image/decoder_memory.h"
#include "image/png_inflate.h"
#include "support/hostile_images.h"
#include "support/image_files.h"

// Handed to posix_spawn, so each measuring process gets this one's environment.
extern char** environ;

namespace {

// The figures of one decode, or of several rounds once measured has combined them: then the median
// time and the largest of each peak.
struct Cost {
    double seconds = 0;
    double peakMb = 0;    // resident memory over what it was before the decode
    // Stays 0 for stb alone, which the budget does not count.
    double decoderMb = 0; // the most the viewer's decoder held at once, as its budget counts it
    bool loaded = false;
};

// Reads one figure, in kB, from this process's status. The field is given with its colon, so
// length + 1 steps over the colon and the tab after it; atol then skips the padding and stops at
// the unit. Returns 0 when no line starts with the field.
long statusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0) return std::atol(line.c_str() + length + 1);
    }
    return 0;
}

// Takes the bytes as they are, with no whitespace skipped; a file that cannot be opened gives an
// empty string.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The child's side: one decode of the file, its figures on standard output.
int decodeOnce(bool stbAlone, int channels, const char* path)
{
    // The file is in memory before the baseline is taken, so its own bytes are not part of the
    // peak.
    std::string file = readFile(path);
    // Writing 5 here sets VmHWM back to the present resident size. The temporary stream closes at
    // the end of the statement, which flushes the write before the baseline is read.
    std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from here
    const long before = statusKb("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    bool loaded = false;
    if (stbAlone) {
        // Both branches ask for the bottom row first, so that the two decoders are timed doing the
        // same work.
        stbAloneBottomRowFirst(1);
        int width = 0, height = 0;
        unsigned char* pixels = stbAloneLoad(reinterpret_cast<const unsigned char*>(file.data()),
                                             static_cast<int>(file.size()), &width, &height, channels);
        loaded = pixels != nullptr;
        stbAloneFree(pixels);
    } else {
        setDecodedImagesBottomRowFirst(true);
        // The decoded image is a temporary, freed at the end of this statement and so within the
        // measured time, just as stbAloneFree is in the other branch.
        loaded = decodeImage(reinterpret_cast<unsigned char*>(&file[0]), file.size(), channels, 16384).pixels != nullptr;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // VmHWM is a high-water mark: it still holds the decode's peak although the pixels are already
    // freed.
    const double peakMb = static_cast<double>(statusKb("VmHWM:") - before) / 1024.0;
    // The process decodes just one image, so the decoder's peak belongs to this file alone.
    const double decoderMb = stbAlone ? 0 : static_cast<double>(decoderPeakBytes()) / (1024.0 * 1024.0);
    // measureOnce parses these four figures in this order. A refused image is a result like
    // another: it prints 0 at the end and the process still exits with status 0.
    std::printf("%.6f %.3f %.3f %d\n", seconds, peakMb, decoderMb, loaded ? 1 : 0);
    return 0;
}

// One decode of the file in a fresh process of this program.
Cost measureOnce(const std::string& path, bool stbAlone, int channels)
{
    // The child writes its figures into channel[1], which becomes its standard output, and this
    // process reads them from channel[0].
    int channel[2];
    if (pipe(channel) != 0) std::exit(1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], 1);
    posix_spawn_file_actions_addclose(&actions, channel[0]);
    const std::string channelText = std::to_string(channels);
    // Must keep the form main recognises as a single decode: five arguments with the program's
    // name, --decode second.
    const char* argv[] = {"bench_image_decode", "--decode", stbAlone ? "stb" : "viewer", channelText.c_str(),
                          path.c_str(), nullptr};
    pid_t child = 0;
    // /proc/self/exe starts this same executable whatever its path or the working directory.
    if (posix_spawn(&child, "/proc/self/exe", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
        std::fprintf(stderr, "could not start a measurement\n");
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    // This process's copy of the writing end has to go, or the reads below would never see the end
    // of the pipe.
    close(channel[1]);
    std::string out;
    char buffer[256];
    ssize_t got = 0;
    while ((got = ::read(channel[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(got));
    close(channel[0]);
    int status = 0;
    // Waiting comes after the pipe is drained, so the child cannot be stuck on a full pipe; it
    // also reaps the child.
    waitpid(child, &status, 0);
    Cost cost;
    int loaded = 0;
    // A crash, a non-zero status or fewer than four figures ends the whole benchmark, as a default
    // Cost would otherwise pass for a measurement. A good line looks like "0.012500 4.000 3.000
    // 1".
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(out.c_str(), "%lf %lf %lf %d", &cost.seconds, &cost.peakMb, &cost.decoderMb, &loaded) != 4) {
        std::fprintf(stderr, "a measurement's process failed\n");
        std::exit(1);
    }
    cost.loaded = loaded != 0;
    return cost;
}

// Set by main once the folder exists and before the first call of written, which puts its files
// there.
std::string scratchDir;

// Saves the bytes under a new name on each call (image0, image1 and so on) and returns the path;
// the caller removes the file. The temporary stream is closed before the return, so a child
// started next finds the file complete.
std::string written(const std::string& bytes)
{
    static int count = 0;
    const std::string path = scratchDir + "/image" + std::to_string(count++);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The median time and the largest peak over rounds, each in a process of
// its own.
Cost measured(const std::function<std::string()>& make, bool stbAlone, int channels, int rounds)
{
    // The image is made once and every round reads the same file. Its bytes are released here as
    // soon as they are written.
    const std::string path = written(make());
    std::vector<double> times;
    Cost result;
    for (int i = 0; i < rounds; ++i) {
        const Cost cost = measureOnce(path, stbAlone, channels);
        times.push_back(cost.seconds);
        result.peakMb = std::max(result.peakMb, cost.peakMb);
        result.decoderMb = std::max(result.decoderMb, cost.decoderMb);
        // The last round decides; the times and peaks, by contrast, take every round into account.
        result.loaded = cost.loaded;
    }
    std::remove(path.c_str());
    std::sort(times.begin(), times.end());
    // Needs at least one round, which main ensures. An even count takes the upper of the two
    // middle times: of 4 sorted times, index 2, the third.
    result.seconds = times[times.size() / 2];
    return result;
}

// Sorts its own copy, so the caller's values keep their order. They must not be empty; an even
// count gives the upper middle value, as in measured.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The viewer's loading of the file against stb alone's, rounds of the two
// one after the other: each ratio the median of the rounds' own.
void againstStbAlone(const char* what, const std::string& bytes, int channels, int rounds)
{
    const std::string path = written(bytes);
    std::vector<double> timeRatios, memoryRatios, stbTimes;
    double stbPeak = 0;
    bool loaded = true;
    for (int i = 0; i < rounds; ++i) {
        const Cost stb = measureOnce(path, true, channels);
        const Cost viewer = measureOnce(path, false, channels);
        // Dividing within a round compares two runs made close together, so a slow spell of the
        // machine weighs on both. Ratios of 0.50, 0.60 and 0.55 give a median of 0.55, which need
        // not equal the ratio of the median times.
        timeRatios.push_back(viewer.seconds / stb.seconds);
        memoryRatios.push_back(viewer.peakMb / stb.peakMb);
        stbTimes.push_back(stb.seconds);
        stbPeak = std::max(stbPeak, stb.peakMb);
        // One refusal, by either decoder in any round, marks the whole line REFUSED.
        loaded = loaded && stb.loaded && viewer.loaded;
    }
    std::remove(path.c_str());
    // The file's size is in millions of bytes, while the peak is in units of 1024 kB.
    std::printf("  %-44s %9.1f MB %7.3f s %7.1f MB %6.2fx %6.2fx  %s\n", what, static_cast<double>(bytes.size()) / 1e6,
                median(stbTimes), stbPeak, median(timeRatios), median(memoryRatios), loaded ? "loads" : "REFUSED");
}

// An RGBA image with gradients and a little noise, as a photograph
// compresses, at zlib's default level; interlaced, its rows pass by pass.
std::string photographLikePng(unsigned width, unsigned height, bool interlaced = false)
{
    // A fixed seed, so that each run of the benchmark builds the same image.
    unsigned noise = 1;
    const std::string raw = pngScanlines(width, height, interlaced, [&](unsigned x, unsigned y, std::string& out) {
        // The product wraps modulo 2^32, which is the generator's modulus. The grain, 0 to 3,
        // comes from bits 28 and 29, as the low bits of such a generator repeat after short
        // periods.
        noise = noise * 1103515245u + 12345u;
        const unsigned grain = (noise >> 28) & 3u;
        // At width 8192 the last column gives 8191 * 255 / 8192 = 254; a grain of 3 makes 257,
        // which the mask wraps to 1.
        out += static_cast<char>((x * 255 / width + grain) & 0xff);
        out += static_cast<char>((y * 255 / height + grain) & 0xff);
        // Diagonal bands 64 pixels wide, without grain: x + y from 64 to 127 gives 37, and from
        // 448 on 7 * 37 = 259, kept as 3.
        out += static_cast<char>(((x + y) / 64 * 37) & 0xff);
        out += static_cast<char>(0xff);
    });
    return pngWithData(width, height, 8, 6, interlaced, zlibCompressed(raw, 6, 0));
}

// Titles for the lines that row prints; the table against stb alone has other columns and prints
// its own.
void header()
{
    std::printf("  %-48s %15s %19s %19s\n", "", "time", "resident memory", "the decoder held");
}

// Prints each figure with its ratio to the reference. A table's first line passes its own cost as
// the reference and so shows 1.00x; lines for stb alone show 0.0 MB as held by the decoder.
void row(const char* what, const Cost& cost, const Cost& reference)
{
    std::printf("  %-48s %7.3f s %5.2fx %9.1f MB %5.2fx %9.1f MB %5.2fx  %s\n", what, cost.seconds,
                cost.seconds / reference.seconds, cost.peakMb, cost.peakMb / reference.peakMb, cost.decoderMb,
                cost.decoderMb / reference.decoderMb, cost.loaded ? "loads" : "refused");
}

// The project's own PNG, each pixel made a square of scale x scale, at
// zlib's default level: an image with large clear areas.
std::string scaledIcon(unsigned scale)
{
    std::string png = readFile(std::string(KESTROVALIM_SOURCE_DIR) + "/resources/image_icon2_w_transparency.png");
    // The scanlines below are written from the top row down, so the icon has to be decoded in that
    // order too. This decode happens in the parent and is not measured.
    setDecodedImagesBottomRowFirst(false);
    const DecodedImage icon = decodeImage(reinterpret_cast<unsigned char*>(&png[0]), png.size(), 4, 16384);
    const unsigned width = static_cast<unsigned>(icon.width) * scale;
    const unsigned height = static_cast<unsigned>(icon.height) * scale;
    const std::string raw = pngScanlines(width, height, false, [&](unsigned x, unsigned y, std::string& out) {
        // Every output pixel copies the icon pixel its square came from. With scale 16 and an icon
        // 512 wide, x = 35 and y = 16 give row 1, column 2: (512 + 2) * 4 = byte 2056. The cast
        // comes first so that the product is computed in size_t.
        const std::size_t at = (static_cast<std::size_t>(y / scale) * static_cast<unsigned>(icon.width) + x / scale) * 4;
        out.append(reinterpret_cast<const char*>(icon.pixels.get() + at), 4);
    });
    return pngWithData(width, height, 8, 6, false, zlibCompressed(raw, 6, Z_DEFAULT_STRATEGY));
}

} // namespace

// Plays two parts: started with --decode it is the child that measures one file, otherwise it is
// the parent that makes the files, starts the children and prints the tables.
int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--decode") == 0) {
        return decodeOnce(std::strcmp(argv[2], "stb") == 0, std::atoi(argv[3]), argv[4]);
    }
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        // The value is consumed with its option. atoi turns text that is no number into 0, which
        // max raises to 1, so the medians have at least one value; --rounds without a value falls
        // through to the usage line.
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: %s [--rounds N]\n", argv[0]);
            return 2;
        }
    }
    // mkdtemp writes the folder's real name over the six X, so this has to be a writable array.
    char scratch[] = "/tmp/bench_image_decode.XXXXXX";
    if (mkdtemp(scratch) == nullptr) {
        std::fprintf(stderr, "could not make a scratch folder in /tmp\n");
        return 1;
    }
    scratchDir = scratch;
    std::printf("Image loading, each decode in a fresh process: wall time, and the peak of resident memory\n"
                "over the file's own. %d rounds.\n",
                rounds);

    std::printf("\nHonest images, the viewer's loading against stb alone: each ratio the median of the rounds'\n"
                "own, stb alone first in each round.\n");
    std::printf("  %-44s %12s %9s %10s %7s %7s\n", "", "file", "stb time", "stb peak", "time", "memory");
    // Each entry holds a function and not the bytes, so the big images are made one at a time. The
    // channels are what the decoder is asked for: 3 for the JPEG, 4 for the PNGs with alpha.
    const struct {
        const char* what;
        std::function<std::string()> make;
        int channels;
    } honestKinds[] = {
        {"the first image (JPEG, 512x512)", [] { return readFile(std::string(KESTROVALIM_SOURCE_DIR) + "/resources/image_icon1.jpg"); }, 3},
        {"the second image (PNG, 512x512)", [] { return readFile(std::string(KESTROVALIM_SOURCE_DIR) + "/resources/image_icon2_w_transparency.png"); }, 4},
        {"the second image scaled to 8192x8192", [] { return scaledIcon(16); }, 4},
        {"photograph-like, 8192x8192 RGBA", [] { return photographLikePng(8192, 8192); }, 4},
        {"photograph-like, 8192x8192 RGBA, interlaced", [] { return photographLikePng(8192, 8192, true); }, 4},
        {"flat, 16384x16384 RGBA", [] { return pngOfZeros(16384, 16384, 8, 6, false); }, 4},
        {"flat, 16384x16384 RGBA, interlaced", [] { return pngOfZeros(16384, 16384, 8, 6, true); }, 4},
        {"flat, 8192x8192 RGBA, 16-bit", [] { return pngOfZeros(8192, 8192, 16, 6, false); }, 4},
        {"flat, 8192x8192 RGBA, 16-bit, interlaced", [] { return pngOfZeros(8192, 8192, 16, 6, true); }, 4},
        {"noise, 8192x8192 RGBA", [] { return pngOfNoise(8192, 8192, 8, 6, false); }, 4},
        {"noise, 8192x8192 RGBA, interlaced", [] { return pngOfNoise(8192, 8192, 8, 6, true); }, 4},
        {"noise, 8192x8192 RGBA, 16-bit", [] { return pngOfNoise(8192, 8192, 16, 6, false); }, 4},
        {"noise, 8192x8192 RGBA, 16-bit, interlaced", [] { return pngOfNoise(8192, 8192, 16, 6, true); }, 4},
        // Its data and its 16-bit image each just short of 2 GiB, which stb
        // counts in an int.
        {"flat, 16384x16383 RGBA, 16-bit: the largest", [] { return pngOfZeros(16384, 16383, 16, 6, false); }, 4},
    };
    for (const auto& kind : honestKinds) {
        // The made bytes live until this call returns, and are gone before the next kind is made.
        againstStbAlone(kind.what, kind.make(), kind.channels, rounds);
    }

    std::printf("\nA 1x1 PNG whose data holds a stream of empty deflate blocks, against an honest one:\n");
    header();
    // One scanline: filter byte 0, then the pixel's red, green, blue and alpha. The length is
    // given because the leading zero would otherwise end the string at once.
    const std::string pixel("\0\x10\x20\x30\x40", 5);
    const Cost tiny = measured([&] { return pngWithData(1, 1, 8, 6, false, zlibCompressed(pixel, 6, 0)); }, false, 4, rounds);
    row("an honest 1x1 PNG", tiny, tiny);
    const struct {
        const char* what;
        EmptyBlock kind;
        // How many empty blocks fill 1 MiB, or 8388608 bits. A fixed one takes 10 bits, 3 of
        // header and 7 of end code: 838860. A stored one takes 5 bytes, its header padded to a
        // byte and then two 16-bit lengths: 209715. The dynamic count comes to 92 bits a block.
        std::size_t perMebibyte;
    } emptyKinds[] = {{"of the fixed code", EmptyBlock::fixed, 838860},
                      {"stored", EmptyBlock::stored, 209715},
                      {"of a dynamic code each", EmptyBlock::dynamic, 91180}};
    for (const auto& kind : emptyKinds) {
        const auto mebibyte = [&] { return pngWithData(1, 1, 8, 6, false, zlibWithEmptyBlocks(kind.perMebibyte, kind.kind, pixel)); };
        // stb alone gets a single round here, so its time is one run and no median. The label's
        // temporary string lives until row returns, which keeps its c_str valid.
        row((std::string("1 MiB of blocks ") + kind.what + ", stb alone").c_str(), measured(mebibyte, true, 4, 1), tiny);
        row((std::string("1 MiB of blocks ") + kind.what).c_str(), measured(mebibyte, false, 4, rounds), tiny);
        // A hundred times the blocks for the same single pixel: set against the line before, it
        // shows whether the cost follows the stream's length.
        row((std::string("100 MiB of blocks ") + kind.what).c_str(),
            measured([&] { return pngWithData(1, 1, 8, 6, false, zlibWithEmptyBlocks(100 * kind.perMebibyte, kind.kind, pixel)); },
                     false, 4, rounds),
            tiny);
    }

    std::printf("\nPNGs of 4096x4096 with as many blocks as an honest file may hold, against the costliest\n"
                "honest file of that size: 16-bit RGBA, interlaced, of noise, at zlib's smallest memory\n"
                "level (a block each 127 symbols):\n");
    header();
    const Cost costliest = measured(
        [] {
            // Each pass's rows: filter byte 0, then 8 bytes of noise a pixel.
            unsigned state = 1;
            // Eight bytes a pixel are four channels of 16 bits. The seed is fixed and the top byte
            // of each state is used, so the noise is the same in each run and hard to compress.
            const std::string noise = pngScanlines(4096, 4096, true, [&](unsigned, unsigned, std::string& out) {
                for (int byte = 0; byte < 8; ++byte) {
                    state = state * 1103515245u + 12345u;
                    out += static_cast<char>(state >> 24);
                }
            });
            // The whole data is passed as one row with Z_NO_FLUSH, so the blocks end where memory
            // level 1 ends them and not at flushes.
            return pngWithData(4096, 4096, 16, 6, true, zlibFlushedEveryRow(noise, noise.size(), Z_NO_FLUSH, 1));
        },
        false, 4, rounds);
    row("the costliest honest file", costliest, costliest);
    std::string grey;
    // 4096 rows of 4097 bytes, a filter byte and 4096 grey pixels each: 16781312 bytes.
    grey.reserve(4096u * 4097u);
    for (unsigned y = 0; y < 4096; ++y) {
        grey += '\0';
        // The cast keeps the low byte of a repeating pattern: x = 8, y = 1 gives (56 + 13) ^ 1 =
        // 68.
        for (unsigned x = 0; x < 4096; ++x) grey += static_cast<char>((x * 7 + y * 13) ^ (x >> 3));
    }
    // The 4097 is one row with its filter byte, so each flush falls on a row's end.
    row("honest 8-bit grey, a sync flush after every row",
        measured([&] { return pngWithData(4096, 4096, 8, 0, false, zlibFlushedEveryRow(grey, 4097, Z_SYNC_FLUSH)); }, false, 4, rounds),
        costliest);
    row("honest 8-bit grey, zlib's smallest memory level",
        measured([&] { return pngWithData(4096, 4096, 8, 0, false, zlibFlushedEveryRow(grey, grey.size(), Z_NO_FLUSH, 1)); },
                 false, 4, rounds),
        costliest);
    // The data, stored, takes a block each 65535 bytes; the empty blocks
    // come after it, and an empty final one after them.
    const PngDataSize greySize = pngDataSize(4096, 4096, 8, 0, false);
    // The division rounds up: 16781312 bytes take 257 stored blocks. With the final block, 258 of
    // the honest limit are spoken for, and the rest may be empty ones.
    const std::size_t allowed =
        static_cast<std::size_t>(honestPngBlocks(greySize.bytes, greySize.rows)) - (grey.size() + 65534) / 65535 - 1;
    for (const auto& kind : emptyKinds) {
        // This file sits exactly on the limit and the two after it one block past, so the lines
        // show what a single block more changes, for stb alone and for the viewer.
        row((std::string("grey, all the blocks allowed, empty ") + kind.what).c_str(),
            measured([&] { return pngWithData(4096, 4096, 8, 0, false, zlibWithEmptyBlocksAfter(grey, allowed, kind.kind)); },
                     false, 4, rounds),
            costliest);
        row("and one more, stb alone",
            measured([&] { return pngWithData(4096, 4096, 8, 0, false, zlibWithEmptyBlocksAfter(grey, allowed + 1, kind.kind)); },
                     true, 4, 1),
            costliest);
        row("and one more",
            measured([&] { return pngWithData(4096, 4096, 8, 0, false, zlibWithEmptyBlocksAfter(grey, allowed + 1, kind.kind)); },
                     false, 4, rounds),
            costliest);
    }

    std::printf("\nPNGs of 4096x4096 RGBA, against an honest interlaced 8-bit one:\n");
    header();
    // The size of the uncompressed data, from which the lines below build data just short of and
    // just past twice the image.
    const std::size_t raw = pngDataBytes(4096, 4096, 8, 6, false);
    const Cost interlaced = measured([] { return pngOfZeros(4096, 4096, 8, 6, true); }, false, 4, rounds);
    row("8-bit, interlaced", interlaced, interlaced);
    row("8-bit", measured([] { return pngOfZeros(4096, 4096, 8, 6, false); }, false, 4, rounds), interlaced);
    row("16-bit", measured([] { return pngOfZeros(4096, 4096, 16, 6, false); }, false, 4, rounds), interlaced);
    row("16-bit, interlaced", measured([] { return pngOfZeros(4096, 4096, 16, 6, true); }, false, 4, rounds),
        interlaced);
    row("8-bit, one byte past the image", measured([] { return pngOfZeros(4096, 4096, 8, 6, false, 1); }, false, 4, rounds),
        interlaced);
    // The last argument counts the bytes added after the image's own: raw - 1 makes 2 * raw - 1 in
    // all, and raw + 1 in the next line makes 2 * raw + 1.
    row("8-bit, data to twice the image, less a byte",
        measured([raw] { return pngOfZeros(4096, 4096, 8, 6, false, raw - 1); }, false, 4, rounds), interlaced);
    row("8-bit, data past twice the image",
        measured([raw] { return pngOfZeros(4096, 4096, 8, 6, false, raw + 1); }, false, 4, rounds), interlaced);

    std::printf("\nProgressive JPEGs of 4096x4096 grey, against libjpeg's default script:\n");
    header();
    // Builds a script of one scan for the first coefficient and as many for the other 63 as bits
    // says: the first leaves out the lowest bits - 1 bits, and each later one adds a bit down to
    // bit 0. passes(4) steps through 3, 2, 1 and 0, which makes 1 + 4 * 63 = 253 visits a block;
    // passes(5) makes 316.
    const auto passes = [](int bits) {
        std::vector<ProgressiveScan> scans = {{0, 0, 0, 0, 0}, {1, 1, 63, 0, bits - 1}};
        for (int bit = bits - 1; bit > 0; --bit) scans.push_back({1, 1, 63, bit, bit - 1});
        return scans;
    };
    const Cost script = measured([] { return progressiveJpeg(4096, 4096, 1, defaultGreyScript()); }, false, 3, rounds);
    row("libjpeg's default script, 191 visits a block", script, script);
    row("four passes, 253 visits a block", measured([&] { return progressiveJpeg(4096, 4096, 1, passes(4)); }, false, 3, rounds),
        script);
    row("five passes, 316 visits a block", measured([&] { return progressiveJpeg(4096, 4096, 1, passes(5)); }, false, 3, rounds),
        script);

    std::printf("\nFloods of about 256 MB around the project's own images, against the image alone:\n");
    header();
    const std::string source = KESTROVALIM_SOURCE_DIR;
    const std::string jpeg = readFile(source + "/resources/image_icon1.jpg");
    const std::string png = readFile(source + "/resources/image_icon2_w_transparency.png");
    // The unflooded images are the references, each flood being compared with the image it was
    // built around.
    const Cost plainJpeg = measured([&] { return jpeg; }, false, 3, rounds);
    const Cost plainPng = measured([&] { return png; }, false, 4, rounds);
    row("the JPEG", plainJpeg, plainJpeg);
    // 64 * 2^20 segments of 4 bytes, the marker's two and a two-byte length, add 268435456 bytes
    // to the JPEG.
    const auto flood = [&] { return jpegWithSegmentFlood(jpeg, 64u << 20, 0xfe, 0); };
    row("64M empty comment segments, stb alone", measured(flood, true, 3, rounds), plainJpeg);
    row("64M empty comment segments", measured(flood, false, 3, rounds), plainJpeg);
    row("the PNG", plainPng, plainPng);
    // An empty chunk is 12 bytes of length, type and checksum, so 20 * 2^20 of them add 251658240
    // bytes. A decoder may skip this type.
    row("20M empty ancillary chunks", measured([&] { return pngWithChunkFlood(png, 20u << 20, "tEXt"); }, false, 4, rounds),
        plainPng);
    // The same number of bytes, but of the type that carries the image: each chunk belongs to the
    // compressed stream although it adds nothing to it.
    row("20M empty data chunks", measured([&] { return pngWithChunkFlood(png, 20u << 20, "IDAT"); }, false, 4, rounds),
        plainPng);
    // Each byte of compressed data now brings 12 bytes of chunk around it, so the file is small
    // but has a chunk for every byte.
    row("its data in chunks of one byte (100 KB)", measured([&] { return pngWithDataInChunksOf(png, 1); }, false, 4, rounds),
        plainPng);
    // rmdir removes only an empty folder; it is empty by now because measured and againstStbAlone
    // each delete the file they wrote.
    rmdir(scratch);
    return 0;
}
