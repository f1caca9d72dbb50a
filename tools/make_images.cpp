// Draws the viewer's two images, the same bytes on every run:
//   image_icon1.jpg                 512x512 RGB: a kestrel-wing emblem on a dusk gradient
//   image_icon2_w_transparency.png  512x512 RGBA: a star and a fading ring over clear space
// and the package's icon, the two laid over each other in a disc:
//   packaging/kestrovalim-camera.png  128x128 RGBA
// Usage: make_images ROOT_DIR   (writes ROOT_DIR/resources/... and ROOT_DIR/packaging/...)
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "app/viewer_settings.h"
#include "tools/png_file.h"

namespace {

constexpr int size = 512;
constexpr int iconSize = 128;
constexpr const char* iconPath = "packaging/kestrovalim-camera.png";
constexpr double pi = 3.14159265358979323846;

struct Rgba {
    unsigned char r, g, b, a;
};

unsigned char channel(double v)
{
    return static_cast<unsigned char>(std::lround(std::fmin(std::fmax(v, 0.0), 1.0) * 255.0));
}

// Distance from (px, py) to the segment a-b.
double segmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    double t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
    t = std::fmin(std::fmax(t, 0.0), 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// Top band warm, bottom band cool, so that which way up an image landed shows.
Rgba firstImagePixel(int x, int y, int side = size)
{
    const double u = (x + 0.5) / side, v = (y + 0.5) / side; // v = 0 at the top row
    double r = 0.95 - 0.75 * v, g = 0.55 - 0.25 * v, b = 0.20 + 0.55 * v;
    // A checker of faint tiles shows the texture's repeat and filtering.
    if (((x * size / side / 32) + (y * size / side / 32)) % 2 == 0) {
        r *= 0.9; g *= 0.9; b *= 0.9;
    }
    // The emblem: a circle with a "K" of two strokes and a wing line.
    const double cx = u - 0.5, cy = v - 0.5;
    const double radius = std::hypot(cx, cy);
    if (std::fabs(radius - 0.36) < 0.02) {
        r = 0.98; g = 0.96; b = 0.90;
    }
    const double stroke = 0.035;
    const bool onK = segmentDistance(u, v, 0.38, 0.28, 0.38, 0.72) < stroke ||
                     segmentDistance(u, v, 0.39, 0.52, 0.64, 0.28) < stroke ||
                     segmentDistance(u, v, 0.45, 0.46, 0.64, 0.72) < stroke;
    if (onK) {
        r = 0.10; g = 0.12; b = 0.20;
    }
    return {channel(r), channel(g), channel(b), 255};
}

// Clear space with an opaque star in the top-right corner and a ring around
// the first image's emblem whose alpha falls from almost opaque to almost clear.
Rgba secondImagePixel(int x, int y, int side = size)
{
    const double u = (x + 0.5) / side, v = (y + 0.5) / side;
    const double sx = u - 0.82, sy = v - 0.18;
    const double starEdge = 0.09 + 0.05 * std::cos(5.0 * std::atan2(sy, sx));
    if (std::hypot(sx, sy) < starEdge) {
        return {channel(0.98), channel(0.82), channel(0.18), 255};
    }
    const double cx = u - 0.5, cy = v - 0.5;
    const double radius = std::hypot(cx, cy);
    const double angle = std::atan2(cy, cx);
    if (radius > 0.40 && radius < 0.45) {
        // Alpha falls around the ring, from almost opaque to almost clear.
        const double alpha = 0.15 + 0.7 * (angle + pi) / (2.0 * pi);
        return {channel(0.20), channel(0.60), channel(0.95), channel(alpha)};
    }
    return {0, 0, 0, 0};
}

// The second image laid over the first by its alpha, as the viewer's first
// rendering type mixes them, cut to a disc with soft clear space around it.
Rgba iconPixel(int x, int y)
{
    const Rgba under = firstImagePixel(x, y, iconSize);
    const Rgba over = secondImagePixel(x, y, iconSize);
    const double a = over.a / 255.0;
    const auto mix = [a](unsigned char below, unsigned char above) {
        return static_cast<unsigned char>(std::lround(below * (1.0 - a) + above * a));
    };
    const double u = (x + 0.5) / iconSize - 0.5, v = (y + 0.5) / iconSize - 0.5;
    const double edge = 0.48 - std::hypot(u, v);
    const unsigned char alpha = channel(edge * iconSize); // about a pixel of soft edge
    return {mix(under.r, over.r), mix(under.g, over.g), mix(under.b, over.b), alpha};
}

template <typename Pixel>
std::vector<unsigned char> drawImage(Pixel pixel, int channels, int side = size)
{
    std::vector<unsigned char> bytes;
    bytes.reserve(static_cast<size_t>(side * side * channels));
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const Rgba p = pixel(x, y);
            const unsigned char all[4] = {p.r, p.g, p.b, p.a};
            bytes.insert(bytes.end(), all, all + channels);
        }
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    const char* usage = "Usage: make_images ROOT_DIR\n"
                        "  Draws the viewer's two images into ROOT_DIR/resources/ and the package's\n"
                        "  icon into ROOT_DIR/packaging/; ROOT_DIR is the repository's root.\n"
                        "  -h, --help  this text\n";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
    }
    if (argc != 2 || argv[1][0] == '-') {
        if (argc == 2) {
            std::fprintf(stderr, "Unknown option '%s'.\n", argv[1]);
        }
        std::fputs(usage, stderr);
        return 2;
    }
    const std::string dir = argv[1];
    const std::vector<unsigned char> first = drawImage([](int x, int y) { return firstImagePixel(x, y); }, 3);
    const std::vector<unsigned char> second = drawImage([](int x, int y) { return secondImagePixel(x, y); }, 4);
    const std::vector<unsigned char> icon = drawImage(iconPixel, 4, iconSize);
    const std::string firstPath = dir + "/" + texture1Path;
    const std::string secondPath = dir + "/" + texture2Path;
    if (stbi_write_jpg(firstPath.c_str(), size, size, 3, first.data(), 92) == 0 ||
        !writePngFile(secondPath, size, size, 4, second) ||
        !writePngFile(dir + "/" + iconPath, iconSize, iconSize, 4, icon)) {
        std::fprintf(stderr, "cannot write the images into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
