/*
 * Turns JPEG or PNG bytes into pixels the caller owns. The size is read from the file's layout and
 * checked against the limits first; only then does stb_image run, between the start and end of a
 * memory budget and of the PNG inflate setup. Loading from a path adds a bounded read in front of
 * the same steps. Budget and flip setting are shared state, so decodes must not overlap.
 */
#include "image/decode_image.h"

#include <climits>
#include <cstdint>

#include <stb/stb_image.h>

#include "image/decoder_budget.h"
#include "image/decoder_memory.h"
#include "image/jpeg_layout.h"
#include "image/png_inflate.h"
#include "image/png_layout.h"
#include "io/regular_file.h"

void DecodedPixelsRelease::operator()(unsigned char* pixels) const
{
    stbi_image_free(pixels);
}

void setDecodedImagesBottomRowFirst(bool bottomRowFirst)
{
    stbi_set_flip_vertically_on_load(bottomRowFirst ? 1 : 0);
}

DecodedImage decodeImage(unsigned char* bytes, std::size_t size, int channels, int maxSide)
{
    // stb_image takes the length as an int, so a larger size would not survive the cast below.
    if (size == 0 || size > static_cast<std::size_t>(INT_MAX)) {
        return DecodedImage{};
    }
    ImageFormat format = ImageFormat::jpeg;
    unsigned width = 0;
    unsigned height = 0;
    PngDataSize pngData;
    const JpegLayout jpeg = readJpegLayout(bytes, size);
    if (jpeg.isJpeg) {
        if (!jpegDecodable(jpeg)) {
            return DecodedImage{};
        }
        width = jpeg.width;
        height = jpeg.height;
    } else {
        const PngLayout png = readPngLayout(bytes, size);
        if (!png.isPng) {
            return DecodedImage{}; // neither JPEG nor PNG
        }
        format = ImageFormat::png;
        width = png.width;
        height = png.height;
        pngData = pngDataSize(png.width, png.height, png.bitDepth, png.colourType, png.interlaced);
    }
    // A JPEG without a frame and a PNG without a header have a size of 0.
    const unsigned longest = maxSide > 0 ? static_cast<unsigned>(maxSide) : 0;
    // With maxSide of 0 or less, longest is 0 and every image is refused.
    if (width < 1 || height < 1 || width > longest || height > longest) {
        return DecodedImage{};
    }
    DecodedImage image;
    int fileChannels = 0;
    // The budget depends on the checked width and height and must be set before stb_image
    // allocates. It is lifted straight after the call, before any return, so a refused image
    // leaves no limit behind.
    startDecoderBudget(decoderBudgetBytes(format, width, height, channels, size));
    startPngInflate(pngData);
    image.pixels.reset(stbi_load_from_memory(bytes, static_cast<int>(size), &image.width, &image.height,
                                             &fileChannels, channels));
    endPngInflate();
    endDecoderBudget();
    // The header and the decoded image must agree on the size; anything else
    // is a file that tells two stories.
    if (image.pixels != nullptr &&
        (static_cast<unsigned>(image.width) != width || static_cast<unsigned>(image.height) != height)) {
        // Returning an empty record destroys image, which frees the mismatched pixels.
        return DecodedImage{};
    }
    return image;
}

DecodedImage decodeImageFile(const char* path, int channels, int maxSide)
{
    FileContents file = readRegularFile(path, maxImageFileBytes(maxSide));
    if (!file.opened || !file.refusal.empty()) {
        return DecodedImage{};
    }
    return decodeImage(file.bytes.data(), file.bytes.size(), channels, maxSide);
}

std::size_t maxImageFileBytes(int maxSide)
{
    const std::uint64_t side = maxSide > 0 ? static_cast<std::uint64_t>(maxSide) : 0;
    // For maxSide 1024: 1024 * 4097 = 4195328 raw bytes, plus 41953 and 1048576, gives 5285857.
    const std::uint64_t raw = side * (side * 4 + 1);
    const std::uint64_t bound = raw + raw / 100 + (1u << 20);
    return static_cast<std::size_t>(bound < INT_MAX ? bound : INT_MAX);
}
