#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "render/regular_file.h"
#include "support/scratch_files.h"

namespace {

struct ReadResult {
    bool read;
    std::string bytes;
    std::string refusal;
};

ReadResult readAtMost(const std::string& path, std::size_t maxBytes)
{
    std::vector<unsigned char> bytes{'x'}; // must come back emptied on refusal
    const bool read = readRegularFile(path.c_str(), maxBytes, bytes);
    return {read, std::string(bytes.begin(), bytes.end()), refusalOf(path.c_str(), maxBytes)};
}

} // namespace

TEST(RegularFile, OnlyRegularFilesWithinTheBoundAreRead)
{
    const std::string dir = makeScratchDir();
    writeFile(dir + "/at-bound", std::string(100, 'a'));
    writeFile(dir + "/past-bound", std::string(101, 'b'));
    writeFile(dir + "/empty", "");
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
    ASSERT_EQ(mkdir((dir + "/directory").c_str(), 0755), 0);
    ASSERT_EQ(symlink("/dev/zero", (dir + "/endless").c_str()), 0);

    const struct {
        const char* name;
        bool read;
        std::string bytes;
        std::string refusal;
    } cases[] = {
        {"at-bound", true, std::string(100, 'a'), ""},
        {"empty", true, "", ""},
        {"past-bound", false, "", "larger than 100 bytes"},
        {"fifo", false, "", "not a regular file"}, // and the open does not block
        {"directory", false, "", "not a regular file"},
        {"endless", false, "", "not a regular file"},
        {"missing", false, "", ""}, // left to the caller's own open to report
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadResult result = readAtMost(dir + "/" + c.name, 100);
        EXPECT_EQ(result.read, c.read);
        EXPECT_EQ(result.bytes, c.bytes);
        EXPECT_EQ(result.refusal, c.refusal);
    }
}

TEST(RegularFile, TheImageBoundHoldsAnUncompressedMaximumTextureAndFitsTheDecoder)
{
    // A 16384 x 16384 RGBA image stored without compression: 1 GiB of
    // pixels and a filter byte per row.
    EXPECT_GT(maxImageFileBytes(16384), 16384ull * (16384 * 4 + 1));
    EXPECT_LT(maxImageFileBytes(16384), 2ull * 16384 * (16384 * 4 + 1));
    // The decoder counts bytes in an int.
    EXPECT_EQ(maxImageFileBytes(65536), 2147483647u);
    EXPECT_GT(maxImageFileBytes(512), 512u * 512 * 4);
}
