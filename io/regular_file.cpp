#include "io/regular_file.h"

#include <climits>
#include <cstdint>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
// Windows has no FIFOs to block on; the same checks on the C runtime's calls.
using FileStatus = struct _stat64;
int openForReading(const char* path) { return _open(path, _O_RDONLY | _O_BINARY); }
int statusOf(int fd, FileStatus& status) { return _fstat64(fd, &status); }
bool isRegular(const FileStatus& status) { return (status.st_mode & _S_IFMT) == _S_IFREG; }
long readSome(int fd, unsigned char* into, std::size_t count)
{
    return _read(fd, into, static_cast<unsigned>(count > INT_MAX ? INT_MAX : count));
}
void closeFile(int fd) { _close(fd); }
#else
using FileStatus = struct stat;
// Non-blocking, so that a FIFO with no writer cannot stall the open.
int openForReading(const char* path) { return open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC); }
int statusOf(int fd, FileStatus& status) { return fstat(fd, &status); }
bool isRegular(const FileStatus& status) { return S_ISREG(status.st_mode); }
long readSome(int fd, unsigned char* into, std::size_t count) { return read(fd, into, count); }
void closeFile(int fd) { close(fd); }
#endif

// Empty when the open file is regular and small enough; else why not.
std::string refusalOfOpenFile(int fd, std::size_t maxBytes, std::size_t& size)
{
    FileStatus status{};
    if (statusOf(fd, status) != 0) {
        return "cannot be examined";
    }
    if (!isRegular(status)) {
        return "not a regular file";
    }
    if (status.st_size < 0 || static_cast<std::uint64_t>(status.st_size) > maxBytes) {
        return "larger than " + std::to_string(maxBytes) + " bytes";
    }
    size = static_cast<std::size_t>(status.st_size);
    return "";
}

// Whether bytes could be given that size: a file that fits the limit may
// still not fit the memory there is.
bool sized(std::vector<unsigned char>& bytes, std::size_t size)
{
    try {
        bytes.resize(size);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace

FileContents readRegularFile(const char* path, std::size_t maxBytes)
{
    FileContents file;
    const int fd = openForReading(path);
    if (fd < 0) {
        return file;
    }
    file.opened = true;
    std::size_t size = 0;
    file.refusal = refusalOfOpenFile(fd, maxBytes, size);
    if (file.refusal.empty()) {
        // One byte more than the size says, to catch a file that grows.
        if (!sized(file.bytes, size + 1)) {
            closeFile(fd);
            file.refusal = "larger than the memory free";
            return file;
        }
        std::size_t filled = 0;
        long count = 0;
        while (filled < file.bytes.size() &&
               (count = readSome(fd, &file.bytes[filled], file.bytes.size() - filled)) > 0) {
            filled += static_cast<std::size_t>(count);
        }
        if (count < 0) {
            file.refusal = "cannot be read";
        } else if (filled > size) {
            file.refusal = "grew while it was read";
        }
        file.bytes.resize(file.refusal.empty() ? filled : 0);
    }
    closeFile(fd);
    return file;
}
