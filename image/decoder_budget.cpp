/*
 * Computes a memory ceiling from an image's format, dimensions and file size, in 64-bit arithmetic
 * that is clamped to size_t only at the end.
 */
#include "image/decoder_budget.h"

#include <algorithm>
#include <limits>

std::size_t decoderBudgetBytes(ImageFormat format, unsigned width, unsigned height, int channels,
                               std::size_t fileBytes)
{
    using Bytes = unsigned long long;
    constexpr Bytes largest = std::numeric_limits<std::size_t>::max();
    constexpr unsigned longestSide = 1u << 24; // the decoder's own limit; 64 bits hold any sum of these
    if (width > longestSide || height > longestSide) {
        return static_cast<std::size_t>(largest);
    }
    const Bytes w = width;
    const Bytes h = height;
    // Rounds up to a multiple of 32: a 100 x 50 JPEG counts as 128 x 64. With 3 channels that
    // makes 98304 + 15000 = 113304 bytes, and 1190206 after the margins.
    const Bytes paddedWidth = (w + 31) / 32 * 32;
    const Bytes paddedHeight = (h + 31) / 32 * 32;
    const Bytes honest = format == ImageFormat::png
                             ? 2 * static_cast<Bytes>(fileBytes) + 2 * h * (8 * w + 1) + 12 * w * h
                             : 12 * paddedWidth * paddedHeight + static_cast<Bytes>(std::max(channels, 0)) * w * h;
    const Bytes budget = honest + honest / 4 + (Bytes{1} << 20);
    return static_cast<std::size_t>(budget < largest ? budget : largest);
}
