// The viewer's standard descriptors at start: whichever of 0, 1 and 2 is
// closed is opened on /dev/null before anything else can take its number.
#include <cerrno>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/standard_streams.h"

namespace {

// In a child, closes the descriptors in the mask, runs the function, then
// opens a file: exit status bit d set when descriptor d is /dev/null, and
// bit 3 when the file then opened took a number above 2.
int childOutcome(unsigned closedMask)
{
    const pid_t pid = fork();
    if (pid == 0) {
        for (int fd = 0; fd <= 2; ++fd) {
            if ((closedMask >> fd) & 1u) close(fd);
        }
        openMissingStandardStreams();
        struct stat devNull {};
        stat("/dev/null", &devNull);
        int outcome = 0;
        for (int fd = 0; fd <= 2; ++fd) {
            struct stat status {};
            if (fstat(fd, &status) == 0 && S_ISCHR(status.st_mode) && status.st_rdev == devNull.st_rdev) {
                outcome |= 1 << fd;
            }
        }
        if (open("/dev/zero", O_RDONLY) > 2) outcome |= 8;
        _exit(outcome);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(StandardStreams, EachClosedDescriptorIsOpenedOnDevNullAndNoOtherIsTouched)
{
    // Bits: which were closed, and which must then be /dev/null.
    for (unsigned closed = 1; closed < 8; ++closed) {
        EXPECT_EQ(childOutcome(closed) & static_cast<int>(closed), static_cast<int>(closed)) << "closed " << closed;
        EXPECT_TRUE(childOutcome(closed) & 8) << "closed " << closed << ": the next file gets a number above 2";
    }
}

TEST(StandardStreams, ABrokenPipeIsAFailedWriteNotTheEnd)
{
    // A pipe whose read end is closed before anyone could read it.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    const pid_t pid = fork();
    if (pid == 0) {
        ignoreBrokenPipes();
        const bool failed = write(ends[1], "x", 1) == -1 && errno == EPIPE;
        _exit(failed ? 0 : 1);
    }
    close(ends[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
