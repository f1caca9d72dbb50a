// The Windows build under Wine, run the way a user runs the unpacked zip:
// the .exe in its folder beside the shader files and resources/.
//   viewer_windows_e2e_test PACKAGE_DIR [GoogleTest options]
// ./test.sh --windows runs it; it needs wine on the PATH.
#include <cstdio>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "support/viewer_session.h"

namespace {

struct WindowsViewer : testing::Test {
    ViewerSession session;
    void TearDown() override { endViewerSession(session); }
};

} // namespace

TEST_F(WindowsViewer, ShowsTheSceneAnswersRAndEndsOnEscapeAfterOneLine)
{
    session = startViewerSession();
    const SceneRunSeen seen = runSceneRAndEscape(session);
    EXPECT_TRUE(seen.texturedScene) << "the corners show the clear colour and the textured quads stand in view";
    EXPECT_TRUE(seen.vertexColoursAfterR) << "R switches to the vertex colours";
    EXPECT_EQ(seen.exitStatus, 0);
    // The C runtime writes a Windows end of line.
    EXPECT_TRUE(std::regex_match(seen.output, std::regex("[0-9]+\\.[0-9]+[^\r\n]*\r\n"))) << seen.output;
}

TEST_F(WindowsViewer, AMissingShaderIsReportedAfterTheVersionAndTheLoopStillClears)
{
    ViewerFiles files;
    files.vertexShader = false;
    session = startViewerSession(files);
    EXPECT_TRUE(waitForScreen(session, [](const Screenshot& shot) { return coveredFraction(shot) == 0.0; }));
    tapKey(session, "Escape");
    EXPECT_EQ(waitForExit(session, 60.0), 0);
    const std::string output = viewerOutput(session);
    const size_t firstLineEnd = output.find('\n');
    ASSERT_NE(firstLineEnd, std::string::npos) << output;
    EXPECT_EQ(output.find("ERROR::SHADER::FILE_NOT_SUCCESSFULLY_READ: "), firstLineEnd + 1) << output;
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PACKAGE_DIR [GoogleTest options]\n", argv[0]);
        return 2;
    }
    setViewerProgram({{"wine", "kestrovalim_camera.exe"}, argv[1], {"kestrovalim_camera.exe"}});
    return RUN_ALL_TESTS();
}
