#include "image/decode_image.h"

#include <climits>
#include <cstdint>
#include <vector>

#include <stb/stb_image.h>

#include "image/jpeg_check.h"
#include "image/png_data_bound.h"
#include "image/png_chunks.h"
#include "io/regular_file.h"

void DecodedPixelsRelease::operator()(unsigned char* pixels) const
{
    stbi_image_free(pixels);
}

void setDecodedImagesBottomRowFirst(bool bottomRowFirst)
{
    stbi_set_flip_vertically_on_load(bottomRowFirst ? 1 : 0);
}

DecodedImage decodeImage(const unsigned char* bytes, std::size_t size, int channels, int maxSide)
{
    DecodedImage image;
    if (size == 0 || size > static_cast<std::size_t>(INT_MAX)) {
        return image;
    }
    if (!jpegHuffmanTablesSound(bytes, size)) {
        return image;
    }
    std::vector<unsigned char> withoutEmptyChunks;
    if (copiedWithoutEmptyPngDataChunks(bytes, size, withoutEmptyChunks)) {
        bytes = withoutEmptyChunks.data();
        size = withoutEmptyChunks.size();
    }
    const int length = static_cast<int>(size);
    int width = 0;
    int height = 0;
    int fileChannels = 0;
    if (stbi_info_from_memory(bytes, length, &width, &height, &fileChannels) == 0) {
        return image;
    }
    if (width < 1 || height < 1 || width > maxSide || height > maxSide) {
        return image;
    }
    // Data too short for the image it declares, or far too long: refused
    // before the decoder allocates for it.
    if (!jpegDataCoversFrame(bytes, size) || !pngDataFitsHeader(bytes, size)) {
        return image;
    }
    image.pixels.reset(stbi_load_from_memory(bytes, length, &image.width, &image.height, &fileChannels,
                                             channels));
    // The header and the decoded image must agree on the size; anything else
    // is a file that tells two stories.
    if (image.pixels != nullptr && (image.width != width || image.height != height)) {
        return DecodedImage{};
    }
    return image;
}

DecodedImage decodeImageFile(const char* path, int channels, int maxSide)
{
    const FileContents file = readRegularFile(path, maxImageFileBytes(maxSide));
    if (!file.opened || !file.refusal.empty()) {
        return DecodedImage{};
    }
    return decodeImage(file.bytes.data(), file.bytes.size(), channels, maxSide);
}

std::size_t maxImageFileBytes(int maxSide)
{
    const std::uint64_t side = maxSide > 0 ? static_cast<std::uint64_t>(maxSide) : 0;
    const std::uint64_t raw = side * (side * 4 + 1);
    const std::uint64_t bound = raw + raw / 100 + (1u << 20);
    return static_cast<std::size_t>(bound < INT_MAX ? bound : INT_MAX);
}
