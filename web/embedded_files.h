#pragma once

#include <cstddef>

// The site's files, built into its program in place of a file system (which
// would be most of the script): the shader files and the images at the
// paths the viewer reads them by. Each site's own list is written by the
// build (web/embed_files.cmake).
struct EmbeddedFile {
    const char* path; // relative to the viewer's working directory
    const unsigned char* bytes;
    std::size_t size;
    bool folder; // a folder stands at the path, and no file
};

extern const EmbeddedFile embeddedFiles[];
extern const std::size_t embeddedFileCount;
