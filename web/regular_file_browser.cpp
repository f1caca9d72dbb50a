// The browser's files are the site's own, built into it (web/embedded_files.h):
// they are read from there, by the same rules as the desktop's.
#include <cstring>
#include <string>

#include "io/regular_file.h"
#include "web/embedded_files.h"

FileContents readRegularFile(const char* path, std::size_t maxBytes)
{
    FileContents file;
    for (std::size_t i = 0; i < embeddedFileCount; ++i) {
        const EmbeddedFile& embedded = embeddedFiles[i];
        if (std::strcmp(embedded.path, path) != 0) {
            continue;
        }
        file.opened = true;
        if (embedded.folder) {
            file.refusal = "not a regular file";
        } else if (embedded.size > maxBytes) {
            file.refusal = "larger than " + std::to_string(maxBytes) + " bytes";
        } else {
            file.bytes.assign(embedded.bytes, embedded.bytes + embedded.size);
        }
        break;
    }
    return file;
}
