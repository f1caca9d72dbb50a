// The real executable, in a scratch working directory on a private Xvfb.
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "support/scratch_files.h"
#include "support/viewer_session.h"

namespace {

struct Viewer : testing::Test {
    // Held by the fixture so that TearDown ends the viewer even when an ASSERT leaves the test
    // early.
    ViewerSession session;
    void TearDown() override { endViewerSession(session); }
};

// Counts newline characters, so text after the last one adds nothing: "a\nb" is one line.
int countLines(const std::string& text)
{
    int lines = 0;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    return lines;
}

bool cornersAreClearColour(const Screenshot& shot)
{
    return isClearColour(shot, 0, 0) && isClearColour(shot, shot.width - 1, 0) &&
           isClearColour(shot, 0, shot.height - 1) &&
           isClearColour(shot, shot.width - 1, shot.height - 1);
}

} // namespace

TEST_F(Viewer, NormalStartPrintsTheVersionAloneAndShowsTheScene)
{
    session = startViewerSession();
    EXPECT_TRUE(waitForScreen(session, [](const Screenshot& shot) {
        // Clear corners alone would also pass on an empty scene; the covered share above 0.02
        // requires that something was drawn.
        return cornersAreClearColour(shot) && coveredFraction(shot) > 0.02;
    })) << "the corners show the clear colour and quads stand in view";

    tapKey(session, "Escape");
    EXPECT_EQ(waitForExit(session), 0);
    const std::string output = viewerOutput(session);
    EXPECT_EQ(countLines(output), 1) << output;
    // regex_match must consume the whole output, so "4.6 core\n" passes while anything before the
    // number or after the newline fails.
    EXPECT_TRUE(std::regex_match(output, std::regex("[0-9]+\\.[0-9]+[^\n]*\n"))) << output;
}

TEST_F(Viewer, TheWindowsCloseButtonEndsTheRunWithStatusZero)
{
    session = startViewerSession();
    closeWithWindowButton(session);
    EXPECT_EQ(waitForExit(session), 0);
}

TEST_F(Viewer, AMissingShaderIsReportedOnceAndTheLoopStillClears)
{
    // Each pass leaves out exactly one of the two shaders.
    for (const bool vertexPresent : {false, true}) {
        SCOPED_TRACE(vertexPresent ? "fragment shader missing" : "vertex shader missing");
        ViewerFiles files;
        files.vertexShader = vertexPresent;
        files.fragmentShader = !vertexPresent;
        session = startViewerSession(files);
        // Nothing can be drawn, but every frame clears to the clear colour.
        EXPECT_TRUE(waitForScreen(session, [](const Screenshot& shot) {
            return coveredFraction(shot) == 0.0;
        }));
        tapKey(session, "Escape");
        EXPECT_EQ(waitForExit(session), 0);
        const std::string output = viewerOutput(session);
        const std::string readFailure = "ERROR::SHADER::FILE_NOT_SUCCESSFULLY_READ: ";
        const size_t firstLineEnd = output.find('\n');
        ASSERT_NE(firstLineEnd, std::string::npos);
        // The first line is the version, so the failure must begin right after its newline. The
        // next search starts one character further on, past that match, and so finds only a second
        // report.
        EXPECT_EQ(output.find(readFailure), firstLineEnd + 1) << output;
        EXPECT_EQ(output.find(readFailure, firstLineEnd + 2), std::string::npos) << output;
        // TearDown runs once, after the loop, so this pass's session has to end here before the
        // next one is assigned over it.
        endViewerSession(session);
    }
}

// An exit status keeps only eight bits, so a program that ends with -1 is seen as 255.
TEST(ViewerWithoutDisplay, EndsWithStatus255AndPrintsNothing)
{
    const std::string dir = prepareWorkingDir({});
    std::string output, errors;
    EXPECT_EQ(runViewerWithoutDisplay(dir, output, errors), 255);
    EXPECT_EQ(output, "");
    EXPECT_EQ(errors, "");
}
