/*
 * Checks readRegularFile on ordinary files, other kinds of file, a missing path and a kernel
 * status file, then counts descriptors to show that reading leaves none open. An outcome is told
 * by three values together: whether the path opened, the bytes, and a refusal text. An empty file
 * and a missing one both give no bytes and no refusal, so only opened tells them apart.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io/regular_file.h"
#include "support/scratch_files.h"

namespace {

struct ReadResult {
    bool opened;
    std::string bytes;
    std::string refusal;
};

ReadResult readAtMost(const std::string& path, std::size_t maxBytes)
{
    const FileContents file = readRegularFile(path.c_str(), maxBytes);
    return {file.opened, std::string(file.bytes.begin(), file.bytes.end()), file.refusal};
}

} // namespace

TEST(RegularFile, OnlyRegularFilesWithinTheBoundAreRead)
{
    const std::string dir = makeScratchDir();
    writeFile(dir + "/at-bound", std::string(100, 'a'));
    // One byte past the limit of 100 passed below, while at-bound meets it exactly: the bound is
    // inclusive, and a longer file yields no bytes at all.
    writeFile(dir + "/past-bound", std::string(101, 'b'));
    writeFile(dir + "/empty", "");
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
    ASSERT_EQ(mkdir((dir + "/directory").c_str(), 0755), 0);
    // The link is followed, so its target's kind decides; /dev/zero has no end to reach.
    ASSERT_EQ(symlink("/dev/zero", (dir + "/endless").c_str()), 0);

    const struct {
        const char* name;
        bool opened;
        std::string bytes;
        std::string refusal;
    } cases[] = {
        {"at-bound", true, std::string(100, 'a'), ""},
        {"empty", true, "", ""},
        {"past-bound", true, "", "larger than 100 bytes"},
        {"fifo", true, "", "not a regular file"}, // and the open does not block
        {"directory", true, "", "not a regular file"},
        {"endless", true, "", "not a regular file"},
        {"missing", false, "", ""}, // left to the caller to report in its own words
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadResult result = readAtMost(dir + "/" + c.name, 100);
        EXPECT_EQ(result.opened, c.opened);
        EXPECT_EQ(result.bytes, c.bytes);
        EXPECT_EQ(result.refusal, c.refusal);
    }
}


TEST(RegularFile, AFileThatHoldsMoreThanItsSizeSaysIsRefusedNotReadInPart)
{
    // The kernel's status files call themselves regular and empty, and yet
    // hold text: read, they grow past the size they gave.
    const FileContents file = readRegularFile("/proc/self/status", 1 << 20);
    EXPECT_TRUE(file.opened);
    EXPECT_EQ(file.refusal, "grew while it was read");
    EXPECT_TRUE(file.bytes.empty());
}

TEST(RegularFile, EachReadClosesWhatItOpened)
{
    // The count includes the dot entries and the descriptor opendir itself holds; both calls carry
    // the same extras, so they cancel out.
    const auto openDescriptors = [] {
        size_t count = 0;
        if (DIR* dir = opendir("/proc/self/fd")) {
            while (readdir(dir) != nullptr) ++count;
            closedir(dir);
        }
        return count;
    };
    const std::string dir = makeScratchDir();
    writeFile(dir + "/file", "text");
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
    const size_t before = openDescriptors();
    // One accepted and one refused read per round: a leak on either path alone would raise the
    // count by 50.
    for (int i = 0; i < 50; ++i) {
        readRegularFile((dir + "/file").c_str(), 100);
        readRegularFile((dir + "/fifo").c_str(), 100);
    }
    EXPECT_EQ(openDescriptors(), before);
}
