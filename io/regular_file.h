#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The viewer reads only regular files of a sane size. Anything else named
// by a resource path (a FIFO that would block the open, a device that never
// ends, a directory, a file of gigabytes) is a file that cannot be read, and
// is looked at without blocking and without reading a byte of it.

struct FileContents {
    // False when the file is absent or this user may not open it.
    bool opened = false;
    // Why an opened file was not read ("not a regular file", "larger than N
    // bytes"); empty when it was read whole.
    std::string refusal;
    std::vector<unsigned char> bytes;
};

// The whole file when it is a regular file of at most maxBytes, checked on
// the open descriptor; at most that much is read, and a file that grows
// while it is read is refused rather than read in part.
FileContents readRegularFile(const char* path, std::size_t maxBytes);
