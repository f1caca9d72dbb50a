// The packaged command, run the way a user runs it: by its name, from a folder
// that holds none of the viewer's files.
//   viewer_package_e2e_test COMMAND [GoogleTest options]
// ./test.sh --package runs it on the unpacked and on the installed package.
#include <cstdio>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "support/viewer_session.h"

namespace {

// A working folder with none of the shader files or images in it.
ViewerFiles noFiles()
{
    ViewerFiles files;
    files.vertexShader = false;
    files.fragmentShader = false;
    files.images = false;
    return files;
}

struct PackagedViewer : testing::Test {
    ViewerSession session;
    void TearDown() override { endViewerSession(session); }
};

} // namespace

TEST_F(PackagedViewer, ShowsTheSceneFromAnUnrelatedFolderAndEndsOnEscapeAfterOneLine)
{
    session = startViewerSession(noFiles());
    // Its own shaders and both images found from its data folder.
    const SceneRunSeen seen = runSceneRAndEscape(session);
    EXPECT_TRUE(seen.texturedScene) << "the scene with both textures";
    EXPECT_TRUE(seen.vertexColoursAfterR) << "R switches to the vertex colours";
    EXPECT_EQ(seen.exitStatus, 0);
    EXPECT_TRUE(std::regex_match(seen.output, std::regex("[0-9]+\\.[0-9]+[^\n]*\n"))) << seen.output;
}

TEST_F(PackagedViewer, EndsWith255WhenThereIsNoDisplay)
{
    const std::string dir = prepareWorkingDir(noFiles());
    std::string output, errors;
    EXPECT_EQ(runViewerWithoutDisplay(dir, output, errors), 255);
    EXPECT_EQ(output, "");
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s COMMAND [GoogleTest options]\n", argv[0]);
        return 2;
    }
    setViewerProgram({{argv[1]}, "", {}});
    return RUN_ALL_TESTS();
}
