// The packaged command, run the way a user runs it: by its name, from a folder
// that holds none of the viewer's files.
//   viewer_package_e2e_test COMMAND VERSION [GoogleTest options]
// ./test.sh --package runs it on the unpacked and on the installed package.
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/scratch_files.h"
#include "support/viewer_session.h"

namespace {

std::string command;
std::string packageVersion;

struct CommandRun {
    int status = -1;
    std::string output;
    std::string errors;
};

// The command with these arguments and these display variables (null:
// unset), standard output and error each into a file.
CommandRun runCommand(const std::vector<std::string>& arguments, const char* display, const char* wayland)
{
    const std::string dir = makeScratchDir();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        dup2(open((dir + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        dup2(open((dir + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        for (const auto& [name, value] : {std::pair{"DISPLAY", display}, std::pair{"WAYLAND_DISPLAY", wayland}}) {
            if (value != nullptr) {
                setenv(name, value, 1);
            } else {
                unsetenv(name);
            }
        }
        std::vector<char*> argv{const_cast<char*>(command.c_str())};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    CommandRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.output = readFile(dir + "/out");
    run.errors = readFile(dir + "/err");
    return run;
}

// A display nobody serves: were the viewer started, it would end with 255.
constexpr const char* unservedDisplay = ":65432";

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

TEST(PackagedCommand, AnswersHelpAndVersionWithoutStartingTheViewer)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string firstLine;
    };
    const Case cases[] = {
        {{"--help"}, "Usage: kestrovalim-camera"},
        {{"-h"}, "Usage: kestrovalim-camera"},
        {{"anything", "--help"}, "Usage: kestrovalim-camera"},
        {{"--version"}, "kestrovalim-camera " + packageVersion},
    };
    for (const Case& c : cases) {
        const CommandRun run = runCommand(c.arguments, unservedDisplay, nullptr);
        EXPECT_EQ(run.status, 0) << c.arguments.back();
        EXPECT_EQ(run.output.substr(0, run.output.find('\n')), c.firstLine) << c.arguments.back();
        EXPECT_EQ(run.errors, "") << c.arguments.back();
    }
    const CommandRun help = runCommand({"--help"}, unservedDisplay, nullptr);
    EXPECT_NE(help.output.find("man kestrovalim-camera"), std::string::npos) << help.output;
    EXPECT_EQ(runCommand({"--version"}, nullptr, nullptr).output, "kestrovalim-camera " + packageVersion + "\n");
}

TEST(PackagedCommand, SaysOnOneLineThatThereIsNoDisplayAndEndsAsTheViewerWould)
{
    const CommandRun none = runCommand({}, nullptr, nullptr);
    EXPECT_EQ(none.status, 255);
    EXPECT_EQ(none.output, "");
    EXPECT_EQ(none.errors, "kestrovalim-camera: no display to open a window on (neither DISPLAY nor "
                           "WAYLAND_DISPLAY is set).\n");
    // With either variable set the viewer itself is started and decides:
    // here it cannot reach the display, ends with 255, and prints nothing.
    for (const auto& [display, wayland] : {std::pair{unservedDisplay, static_cast<const char*>(nullptr)},
                                           std::pair{static_cast<const char*>(nullptr), "wayland-97"}}) {
        const CommandRun run = runCommand({"an-argument"}, display, wayland);
        EXPECT_EQ(run.status, 255);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, "") << "the launcher spoke, or the viewer did";
    }
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s COMMAND VERSION [GoogleTest options]\n", argv[0]);
        return 2;
    }
    command = argv[1];
    packageVersion = argv[2];
    setViewerProgram({{argv[1]}, "", {}});
    return RUN_ALL_TESTS();
}
