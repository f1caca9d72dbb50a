// What decoding costs the viewer's image loading against stb alone, and what
// each kind of costly file costs against an honest one of its size: time and
// the peak of resident memory over the file itself. Each measurement runs in
// a child process of its own, so one heap's history cannot colour another's.
//   bench_image_decode [--rounds N]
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

#include <stb/stb_image.h>
#include <zlib.h>

#include "image/decode_image.h"
#include "image/decoder_memory.h"
#include "image/png_stored_data.h"
#include "support/hostile_images.h"
#include "support/image_files.h"

namespace {

struct Cost {
    double seconds = 0;
    double peakMb = 0;    // resident memory over what it was before the decode
    double decoderMb = 0; // the most the decoder held at once, as its budget counts it
    bool loaded = false;
};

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

// One decode of the file in a child process: its time and peak memory.
Cost measure(const std::function<std::string()>& make, bool stbAlone, int channels)
{
    int channel[2];
    if (pipe(channel) != 0) std::exit(1);
    const pid_t child = fork();
    if (child == 0) {
        std::string file = make();
        std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from here
        const long before = statusKb("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        bool loaded = false;
        if (stbAlone) {
            startDecoderBudget(SIZE_MAX); // counted, not limited
            int width = 0, height = 0, fileChannels = 0;
            unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(file.data()),
                                                          static_cast<int>(file.size()), &width, &height,
                                                          &fileChannels, channels);
            loaded = pixels != nullptr;
            stbi_image_free(pixels);
            endDecoderBudget();
        } else {
            loaded = decodeImage(reinterpret_cast<unsigned char*>(&file[0]), file.size(), channels, 16384).pixels != nullptr;
        }
        Cost cost;
        cost.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cost.peakMb = static_cast<double>(statusKb("VmHWM:") - before) / 1024.0;
        cost.decoderMb = static_cast<double>(decoderPeakBytes()) / (1024.0 * 1024.0);
        cost.loaded = loaded;
        if (write(channel[1], &cost, sizeof cost) != sizeof cost) _exit(1);
        _exit(0);
    }
    close(channel[1]);
    Cost cost;
    const bool read = ::read(channel[0], &cost, sizeof cost) == sizeof cost;
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!read) {
        std::fprintf(stderr, "a measurement's child failed\n");
        std::exit(1);
    }
    return cost;
}

// The median time and the largest peak over rounds.
Cost measured(const std::function<std::string()>& make, bool stbAlone, int channels, int rounds)
{
    std::vector<double> times;
    Cost result;
    for (int i = 0; i < rounds; ++i) {
        const Cost cost = measure(make, stbAlone, channels);
        times.push_back(cost.seconds);
        result.peakMb = std::max(result.peakMb, cost.peakMb);
        result.decoderMb = std::max(result.decoderMb, cost.decoderMb);
        result.loaded = cost.loaded;
    }
    std::sort(times.begin(), times.end());
    result.seconds = times[times.size() / 2];
    return result;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An RGBA image with gradients and a little noise, as a photograph
// compresses, at zlib's default level; interlaced, its rows pass by pass.
std::string photographLikePng(unsigned width, unsigned height, bool interlaced = false)
{
    unsigned noise = 1;
    const std::string raw = pngScanlines(width, height, interlaced, [&](unsigned x, unsigned y, std::string& out) {
        noise = noise * 1103515245u + 12345u;
        const unsigned grain = (noise >> 28) & 3u;
        out += static_cast<char>((x * 255 / width + grain) & 0xff);
        out += static_cast<char>((y * 255 / height + grain) & 0xff);
        out += static_cast<char>(((x + y) / 64 * 37) & 0xff);
        out += static_cast<char>(0xff);
    });
    return pngWithData(width, height, 8, 6, interlaced, zlibCompressed(raw, 6, 0));
}

void header()
{
    std::printf("  %-48s %15s %19s %19s\n", "", "time", "resident memory", "the decoder held");
}

void row(const char* what, const Cost& cost, const Cost& reference)
{
    std::printf("  %-48s %7.3f s %5.2fx %9.1f MB %5.2fx %9.1f MB %5.2fx  %s\n", what, cost.seconds,
                cost.seconds / reference.seconds, cost.peakMb, cost.peakMb / reference.peakMb, cost.decoderMb,
                cost.decoderMb / reference.decoderMb, cost.loaded ? "loads" : "refused");
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: %s [--rounds N]\n", argv[0]);
            return 2;
        }
    }
    stbi_set_flip_vertically_on_load(1);
    std::printf("Image loading: the median time of %d rounds; the peak of resident memory over the file's\n"
                "own, and the most the decoder held at once as its budget counts it (memory it asked for,\n"
                "touched or not). Each ratio is to the first row of its table.\n",
                rounds);

    std::printf("\nA large honest PNG, 8192x8192 RGBA, against stb alone:\n");
    header();
    const auto honest = [] { return photographLikePng(8192, 8192); };
    const Cost stb = measured(honest, true, 4, rounds);
    row("stb alone", stb, stb);
    row("the viewer's loading", measured(honest, false, 4, rounds), stb);

    std::printf("\nA large honest interlaced PNG, 8192x8192 RGBA, against stb alone:\n");
    header();
    const auto honestInterlaced = [] { return photographLikePng(8192, 8192, true); };
    const Cost stbInterlaced = measured(honestInterlaced, true, 4, rounds);
    row("stb alone", stbInterlaced, stbInterlaced);
    row("the viewer's loading", measured(honestInterlaced, false, 4, rounds), stbInterlaced);

    std::printf("\nA 1x1 PNG whose data holds a stream of empty deflate blocks, against an honest one:\n");
    header();
    const std::string pixel("\0\x10\x20\x30\x40", 5);
    const Cost tiny = measured([&] { return pngWithData(1, 1, 8, 6, false, zlibCompressed(pixel, 6, 0)); }, false, 4, rounds);
    row("an honest 1x1 PNG", tiny, tiny);
    const struct {
        const char* what;
        EmptyBlock kind;
        std::size_t perMebibyte;
    } emptyKinds[] = {{"of the fixed code", EmptyBlock::fixed, 838860},
                      {"stored", EmptyBlock::stored, 209715},
                      {"of a dynamic code each", EmptyBlock::dynamic, 91180}};
    for (const auto& kind : emptyKinds) {
        const auto mebibyte = [&] { return pngWithData(1, 1, 8, 6, false, zlibWithEmptyBlocks(kind.perMebibyte, kind.kind, pixel)); };
        row((std::string("1 MiB of blocks ") + kind.what + ", stb alone").c_str(), measured(mebibyte, true, 4, 1), tiny);
        row((std::string("1 MiB of blocks ") + kind.what).c_str(), measured(mebibyte, false, 4, rounds), tiny);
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
            const std::string noise = pngScanlines(4096, 4096, true, [&](unsigned, unsigned, std::string& out) {
                for (int byte = 0; byte < 8; ++byte) {
                    state = state * 1103515245u + 12345u;
                    out += static_cast<char>(state >> 24);
                }
            });
            return pngWithData(4096, 4096, 16, 6, true, zlibFlushedEveryRow(noise, noise.size(), Z_NO_FLUSH, 1));
        },
        false, 4, rounds);
    row("the costliest honest file", costliest, costliest);
    std::string grey;
    grey.reserve(4096u * 4097u);
    for (unsigned y = 0; y < 4096; ++y) {
        grey += '\0';
        for (unsigned x = 0; x < 4096; ++x) grey += static_cast<char>((x * 7 + y * 13) ^ (x >> 3));
    }
    row("honest 8-bit grey, a sync flush after every row",
        measured([&] { return pngWithData(4096, 4096, 8, 0, false, zlibFlushedEveryRow(grey, 4097, Z_SYNC_FLUSH)); }, false, 4, rounds),
        costliest);
    row("honest 8-bit grey, zlib's smallest memory level",
        measured([&] { return pngWithData(4096, 4096, 8, 0, false, zlibFlushedEveryRow(grey, grey.size(), Z_NO_FLUSH, 1)); },
                 false, 4, rounds),
        costliest);
    // The data stored at the end takes a block each 65535 bytes; of the
    // blocks, fewer may have dynamic codes.
    const std::size_t blocksAllowed = static_cast<std::size_t>(honestPngBlocks(4096, 4096)) - (grey.size() + 65534) / 65535;
    const std::size_t codesAllowed = static_cast<std::size_t>(honestPngDynamicCodes(4096, 4096));
    for (const auto& kind : emptyKinds) {
        const std::size_t allowed = kind.kind == EmptyBlock::dynamic ? codesAllowed : blocksAllowed;
        row((std::string("grey, all the blocks allowed, empty ") + kind.what).c_str(),
            measured([&] { return pngWithData(4096, 4096, 8, 0, false, zlibWithEmptyBlocks(allowed, kind.kind, grey)); },
                     false, 4, rounds),
            costliest);
        row("and one more, stb alone",
            measured([&] { return pngWithData(4096, 4096, 8, 0, false, zlibWithEmptyBlocks(allowed + 1, kind.kind, grey)); },
                     true, 4, 1),
            costliest);
        row("and one more",
            measured([&] { return pngWithData(4096, 4096, 8, 0, false, zlibWithEmptyBlocks(allowed + 1, kind.kind, grey)); },
                     false, 4, rounds),
            costliest);
    }

    std::printf("\nPNGs of 4096x4096 RGBA, against an honest interlaced 8-bit one:\n");
    header();
    const std::size_t raw = pngDataBytes(4096, 4096, 8, 6, false);
    const Cost interlaced = measured([] { return pngOfZeros(4096, 4096, 8, 6, true); }, false, 4, rounds);
    row("8-bit, interlaced", interlaced, interlaced);
    row("8-bit", measured([] { return pngOfZeros(4096, 4096, 8, 6, false); }, false, 4, rounds), interlaced);
    row("16-bit", measured([] { return pngOfZeros(4096, 4096, 16, 6, false); }, false, 4, rounds), interlaced);
    row("16-bit, interlaced", measured([] { return pngOfZeros(4096, 4096, 16, 6, true); }, false, 4, rounds),
        interlaced);
    row("8-bit, one byte past the image", measured([] { return pngOfZeros(4096, 4096, 8, 6, false, 1); }, false, 4, rounds),
        interlaced);
    row("8-bit, data to twice the image, less a byte",
        measured([raw] { return pngOfZeros(4096, 4096, 8, 6, false, raw - 1); }, false, 4, rounds), interlaced);
    row("8-bit, data past twice the image",
        measured([raw] { return pngOfZeros(4096, 4096, 8, 6, false, raw + 1); }, false, 4, rounds), interlaced);

    std::printf("\nProgressive JPEGs of 4096x4096 grey, against libjpeg's default script:\n");
    header();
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
    const Cost plainJpeg = measured([&] { return jpeg; }, false, 3, rounds);
    const Cost plainPng = measured([&] { return png; }, false, 4, rounds);
    row("the JPEG", plainJpeg, plainJpeg);
    const auto flood = [&] { return jpegWithSegmentFlood(jpeg, 64u << 20, 0xfe, 0); };
    row("64M empty comment segments, stb alone", measured(flood, true, 3, rounds), plainJpeg);
    row("64M empty comment segments", measured(flood, false, 3, rounds), plainJpeg);
    row("the PNG", plainPng, plainPng);
    row("20M empty ancillary chunks", measured([&] { return pngWithChunkFlood(png, 20u << 20, "tEXt"); }, false, 4, rounds),
        plainPng);
    row("20M empty data chunks", measured([&] { return pngWithChunkFlood(png, 20u << 20, "IDAT"); }, false, 4, rounds),
        plainPng);
    row("its data in chunks of one byte (100 KB)", measured([&] { return pngWithDataInChunksOf(png, 1); }, false, 4, rounds),
        plainPng);
    return 0;
}
