// The real viewer given things in its files' places that cannot be read
// (a FIFO, an endless device, a directory, a file of gigabytes, an image far
// larger inside than out) or with its standard output closed, a pipe, or a
// pipe whose reader has gone: it reports, runs on and never hangs.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/image_files.h"
#include "support/scratch_files.h"
#include "support/viewer_session.h"

namespace {

struct ViewerWithAwkwardFiles : testing::Test {
    ViewerSession session;
    void TearDown() override { endViewerSession(session); }
};

void replaceWithSymlink(const std::string& path, const char* target)
{
    ASSERT_EQ(unlink(path.c_str()), 0) << path;
    ASSERT_EQ(symlink(target, path.c_str()), 0) << path;
}

void replaceWithFifo(const std::string& path)
{
    ASSERT_EQ(unlink(path.c_str()), 0) << path;
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
}

void replaceWithDirectory(const std::string& path)
{
    ASSERT_EQ(unlink(path.c_str()), 0) << path;
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path;
}

// 2.5 GB that take no disk: far past what any texture could need.
void replaceWithHugeSparseFile(const std::string& path)
{
    ASSERT_EQ(truncate(path.c_str(), 2500000000LL), 0) << path;
}

std::string secondLine(const std::string& output)
{
    const size_t first = output.find('\n');
    if (first == std::string::npos) return "";
    const size_t second = output.find('\n', first + 1);
    return output.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

// A few hundred bytes of the first image, declaring 16384 x 16384 pixels.
void replaceWithTruncatedHugeJpeg(const std::string& path)
{
    writeFile(path, cutIntoFirstScan(withFrameSize(readFile(path), 16384, 16384), 300));
}

// A 1 x 1 PNG whose data inflates to 256 MiB.
void replaceWithInflateBomb(const std::string& path)
{
    writeFile(path, pngWithData(1, 1, 8, 6, false, zlibCompressed(std::string(256u << 20, '\0'), 9, 0)));
}

const std::string vertexShader = "/Kestrovalim_Camera_shader.vs";
const std::string fragmentShader = "/Kestrovalim_Camera_shader.fs";
const std::string firstImage = "/resources/image_icon1.jpg";
const std::string secondImage = "/resources/image_icon2_w_transparency.png";

} // namespace

TEST_F(ViewerWithAwkwardFiles, EachIsReportedAndTheLoopRunsOn)
{
    // What the viewer takes anyway (the driver's threads make it many
    // hundreds of megabytes) and 1 GiB more: reading a 2.5 GB file whole
    // would break this limit.
    session = startViewerSession();
    ASSERT_TRUE(waitForScreen(session, [](const Screenshot& s) { return coveredFraction(s) > 0.02; }));
    const unsigned long limit = peakAddressSpaceBytes(session) + (1ul << 30);
    endViewerSession(session);

    const std::string readFailure = "ERROR::SHADER::FILE_NOT_SUCCESSFULLY_READ: ";
    const struct {
        const char* name;
        std::function<void(const std::string&)> arrange;
        std::string line; // the whole second line, or the start of it for a shader
        bool shaderFails;
        unsigned long memoryLimit;
    } cases[] = {
        {"first image symlinked to /dev/zero",
         [](const std::string& dir) { replaceWithSymlink(dir + firstImage, "/dev/zero"); },
         "Failed to load texture 1", false, 0},
        {"huge sparse second image under a memory limit",
         [](const std::string& dir) { replaceWithHugeSparseFile(dir + secondImage); },
         "Failed to load texture 2", false, limit},
        {"a truncated JPEG declaring 16384 x 16384 as the first image",
         [](const std::string& dir) { replaceWithTruncatedHugeJpeg(dir + firstImage); },
         "Failed to load texture 1", false, 0},
        {"an inflate bomb as the second image",
         [](const std::string& dir) { replaceWithInflateBomb(dir + secondImage); },
         "Failed to load texture 2", false, 0},
        {"FIFO as the first image",
         [](const std::string& dir) { replaceWithFifo(dir + firstImage); },
         "Failed to load texture 1", false, 0},
        {"vertex shader symlinked to /dev/zero",
         [](const std::string& dir) { replaceWithSymlink(dir + vertexShader, "/dev/zero"); },
         readFailure + "Kestrovalim_Camera_shader.vs: not a regular file", true, limit},
        {"FIFO as the fragment shader",
         [](const std::string& dir) { replaceWithFifo(dir + fragmentShader); },
         readFailure + "Kestrovalim_Camera_shader.fs: not a regular file", true, 0},
        {"directory as the vertex shader",
         [](const std::string& dir) { replaceWithDirectory(dir + vertexShader); },
         readFailure + "Kestrovalim_Camera_shader.vs: not a regular file", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ViewerFiles files;
        files.arrange = c.arrange;
        ViewerLaunch launch;
        launch.memoryLimitBytes = c.memoryLimit;
        // Start-up waits for the window with a deadline: a hang fails here.
        session = startViewerSession(files, launch);
        if (c.shaderFails) {
            EXPECT_TRUE(waitForScreen(session, [](const Screenshot& s) { return coveredFraction(s) == 0.0; }));
        } else {
            EXPECT_TRUE(waitForScreen(session, [](const Screenshot& s) {
                return isClearColour(s, 0, 0) && coveredFraction(s) > 0.02;
            })) << "the quads are still drawn";
        }
        tapKey(session, "Escape");
        EXPECT_EQ(waitForExit(session), 0);
        const std::string line = secondLine(viewerOutput(session));
        if (c.shaderFails) {
            EXPECT_EQ(line.rfind(c.line, 0), 0u) << line;
        } else {
            EXPECT_EQ(line, c.line);
        }
        endViewerSession(session);
    }
}

TEST_F(ViewerWithAwkwardFiles, ClosedStandardOutputWithAFailureLineStillRunsAndEnds)
{
    // The failure line goes nowhere rather than into the X connection.
    ViewerFiles files;
    files.images = false;
    ViewerLaunch launch;
    launch.closeStdout = true;
    session = startViewerSession(files, launch);
    EXPECT_TRUE(waitForScreen(session, [](const Screenshot& s) {
        return isClearColour(s, 0, 0) && coveredFraction(s) > 0.02;
    }));
    tapKey(session, "Escape");
    EXPECT_EQ(waitForExit(session), 0);
}

TEST_F(ViewerWithAwkwardFiles, TheVersionLineReachesAPipeWhileTheViewerRuns)
{
    ViewerLaunch launch;
    launch.stdoutToPipe = true;
    session = startViewerSession({}, launch);
    const std::string line = readLineFromPipe(session);
    EXPECT_TRUE(isRunning(session));
    EXPECT_EQ(line.empty() ? '\0' : line.back(), '\n') << line;
    EXPECT_NE(line.find('.'), std::string::npos) << line;
    tapKey(session, "Escape");
    EXPECT_EQ(waitForExit(session), 0);
}

TEST_F(ViewerWithAwkwardFiles, AReaderThatHasGoneLeavesTheViewerRunningToAnEndOfZero)
{
    // Its lines (the version, two failures) go into a pipe nobody reads.
    ViewerFiles files;
    files.images = false;
    ViewerLaunch launch;
    launch.stdoutReaderGone = true;
    session = startViewerSession(files, launch);
    EXPECT_TRUE(waitForScreen(session, [](const Screenshot& s) {
        return isClearColour(s, 0, 0) && coveredFraction(s) > 0.02;
    })) << "the viewer runs on past its writes";
    tapKey(session, "Escape");
    EXPECT_EQ(waitForExit(session), 0);
}

namespace {

// Lines read from the viewer's pipe until one starts with the given text,
// or the pipe ends or stays silent past the deadline; all of them.
std::vector<std::string> linesUpTo(ViewerSession& session, const std::string& start)
{
    std::vector<std::string> lines;
    for (;;) {
        const std::string line = readLineFromPipe(session);
        if (line.empty() || line.back() != '\n') {
            return lines;
        }
        lines.push_back(line);
        if (line.compare(0, start.size(), start) == 0) {
            return lines;
        }
    }
}

} // namespace

TEST_F(ViewerWithAwkwardFiles, EveryFailureLineReachesAPipeWhileTheViewerRuns)
{
    const std::string rule = " -- --------------------------------------------------- -- \n";
    const struct {
        const char* what;
        ViewerFiles files;
        // The lines after the version, in order: each whole, or (a report
        // whose middle is the driver's log) its first line and then its
        // closing rule.
        std::vector<std::string> lines;
    } cases[] = {
        {"no images", [] { ViewerFiles f; f.images = false; return f; }(),
         {"Failed to load texture 1\n", "Failed to load texture 2\n"}},
        {"no vertex shader", [] { ViewerFiles f; f.vertexShader = false; return f; }(),
         {"ERROR::SHADER::FILE_NOT_SUCCESSFULLY_READ: basic_ios::clear: iostream error\n",
          "ERROR::SHADER_COMPILATION_ERROR of type: VERTEX\n", rule,
          "ERROR::SHADER_COMPILATION_ERROR of type: FRAGMENT\n", rule,
          "ERROR::PROGRAM_LINKING_ERROR of type: PROGRAM\n", rule}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ViewerLaunch launch;
        launch.stdoutToPipe = true;
        session = startViewerSession(c.files, launch);
        const std::string version = readLineFromPipe(session);
        EXPECT_NE(version.find('.'), std::string::npos) << version;
        for (const std::string& expected : c.lines) {
            // A report's closing rule comes after the driver's lines.
            const std::vector<std::string> read = expected == rule ? linesUpTo(session, rule)
                                                                   : std::vector<std::string>{readLineFromPipe(session)};
            ASSERT_FALSE(read.empty()) << "nothing came for " << expected;
            EXPECT_EQ(read.back(), expected);
            EXPECT_TRUE(isRunning(session)) << "read while the viewer runs: " << expected;
        }
        tapKey(session, "Escape");
        EXPECT_EQ(waitForExit(session), 0);
        endViewerSession(session);
    }
}
