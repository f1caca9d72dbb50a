#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The viewer reads only regular files of a sane size. Anything else named
// by a resource path (a FIFO that would block the open, a device that never
// ends, a directory, a file of gigabytes) is a file that cannot be read.

// Shader sources: far beyond any GLSL a driver would compile.
constexpr std::size_t maxShaderSourceBytes = 16u << 20;

// Images: the largest file that could still hold a texture of maxSide x
// maxSide RGBA pixels stored without compression (a filter byte per row,
// a hundredth for the containers' framing, 1 MiB for metadata), and never
// more than the decoder takes (it counts bytes in an int).
std::size_t maxImageFileBytes(int maxSide);

// Empty when path is absent or is a regular file of at most maxBytes; else
// why it is refused. Looks without blocking and without reading a byte.
std::string refusalOf(const char* path, std::size_t maxBytes);

// The whole file when it is a regular file of at most maxBytes (checked on
// the open descriptor, and at most that much is read); false otherwise.
bool readRegularFile(const char* path, std::size_t maxBytes, std::vector<unsigned char>& bytes);
