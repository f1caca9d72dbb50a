#pragma once

#include <cstddef>
#include <cstdint>

// What every PNG begins with, and how it writes its numbers: big-endian.
inline constexpr unsigned char pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// A chunk's bytes around its data: its length, its type and its CRC.
inline constexpr std::size_t pngChunkFraming = 12;

inline std::uint32_t bigEndian32(const unsigned char* p)
{
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}
