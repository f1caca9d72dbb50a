// The GL calls of real frames, recorded by swapping the loader's pointers.
#include <algorithm>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <glad/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app/frame.h"
#include "app/app_state.h"
#include "math/mat4.h"
#include "render/meshes.h"
#include "render/placements.h"
#include "support/gl_call_log.h"
#include "support/gl_window.h"
#include "support/window_key_events.h"
#include "support/scratch_files.h"
#include "support/stdout_capture.h"

namespace {

// Turns a recorded call into text holding only the arguments the frame tests compare, in exactly
// the form call() and lookup() give. A call not listed here shows its first argument alone, so
// glBindVertexArray of name 5 gives "glBindVertexArray(5)". A new kind of call whose later
// arguments matter needs a branch of its own, or differences in them go unseen.
std::string describe(const GlCall& call)
{
    std::string text = call.name + "(";
    if (call.name == "glGetUniformLocation") {
        // The uniform's name is a string, so the log keeps it in text and not among the integer
        // args.
        text += std::to_string(call.args[0]) + "," + call.text;
    } else if (call.name == "glUniformMatrix4fv" || call.name == "glDrawElements") {
        text += std::to_string(call.args[0]) + "," + std::to_string(call.args[1]) + "," +
                std::to_string(call.args[2]) +
                (call.name == "glDrawElements" ? "," + std::to_string(call.args[3]) : "");
    } else if (call.name == "glUniform1i" || call.name == "glBindTexture" ||
               call.name == "glPolygonMode") {
        text += std::to_string(call.args[0]) + "," + std::to_string(call.args[1]);
    } else if (call.name == "glDeleteVertexArrays" || call.name == "glDeleteBuffers") {
        // The names to delete reach GL through a pointer, so the log holds the name in a field of
        // its own, beside the count in args[0].
        text += std::to_string(call.args[0]) + "," + std::to_string(call.deleted);
    } else {
        text += std::to_string(call.args[0]);
    }
    return text + ")";
}

// Builds an expected call in the same text form as the describe functions. GL constants come out
// as decimal numbers, so call("glUniform1i", {3, 1}) gives "glUniform1i(3,1)" and an empty list
// gives "name()".
std::string call(const std::string& name, std::initializer_list<long long> args)
{
    std::string text = name + "(";
    bool first = true;
    for (long long a : args) {
        text += (first ? "" : ",") + std::to_string(a);
        first = false;
    }
    return text + ")";
}

// Needed beside call(), which takes integers only and so cannot hold a uniform's name.
std::string lookup(GLuint program, const std::string& uniform)
{
    return "glGetUniformLocation(" + std::to_string(program) + "," + uniform + ")";
}

// Each test gets its own program, meshes and textures, but the window and the global app state are
// shared by all of them. Tests compare the text of recordFrame's calls with expectedFrame, or look
// into the recorded calls themselves.
struct ViewerFrames : testing::Test {
    std::string startDir;
    // A pointer, because the program can be built only once SetUp has the shader files in place
    // and has changed directory. TearDown deletes it.
    ShaderProgram* program = nullptr;
    QuadMesh quad{};
    CubeMesh cube{};
    SceneTextures textures{};
    // -1 is what GL answers for a uniform it does not find, so a location that was never looked up
    // reads the same as a missing one.
    GLint modelLocation = -1, viewLocation = -1, projectionLocation = -1, typeLocation = -1;

    void SetUp() override
    {
        // Start-up as the entry point does it, in a scratch working directory.
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        startDir = cwd;
        const std::string dir = makeScratchDir();
        // The copies come before the chdir and the program is then built from bare file names, so
        // these must lie in the scratch directory itself. No images are copied: the frame tests
        // compare texture names, not texels.
        copyFile(KESTROVALIM_SOURCE_DIR "/Kestrovalim_Camera_shader.vs",
                 dir + "/Kestrovalim_Camera_shader.vs");
        copyFile(KESTROVALIM_SOURCE_DIR "/Kestrovalim_Camera_shader.fs",
                 dir + "/Kestrovalim_Camera_shader.fs");
        ASSERT_EQ(chdir(dir.c_str()), 0);
        // Start-up's printing is captured and dropped, which keeps it out of the test run's own
        // output.
        beginStdoutCapture();
        program = new ShaderProgram("Kestrovalim_Camera_shader.vs", "Kestrovalim_Camera_shader.fs");
        quad = createQuadMesh();
        cube = createCubeMesh();
        textures = createSceneTextures(*program, texture1Path, texture2Path);
        endStdoutCapture();
        // Looked up here, before a recording starts, so that these lookups do not appear among a
        // frame's calls.
        modelLocation = program->uniformLocation("model");
        viewLocation = program->uniformLocation("view");
        projectionLocation = program->uniformLocation("projection");
        typeLocation = program->uniformLocation("renderingType");
        // A program that failed to link has no uniform locations, and the tests that follow would
        // then compare uploads to -1.
        ASSERT_NE(modelLocation, -1);
    }

    // GoogleTest runs this even after a failed assertion in SetUp, so it may meet the members'
    // initial values. GL ignores the name 0 in its delete calls, and deleting a null pointer does
    // nothing.
    void TearDown() override
    {
        deleteMeshes(quad, cube);
        delete program;
        // app outlives the fixture, so what a test sets here would reach the next one. The frame
        // clock is not reset: a test has to take its starting time from a frame it has run.
        app.toggles = AppToggles{};
        app.camera = CameraState{};
        ASSERT_EQ(chdir(startDir.c_str()), 0);
    }

    // One frame as the loop runs it, with its GL calls.
    std::vector<GlCall> recordFrame()
    {
        // Events are polled last, so a key that arrives in this frame's poll is seen by
        // updateFrame only in the next frame. The swap and the poll lie inside the recording, so a
        // GL call made from an event callback would show up as an extra call.
        startRecordingGlCalls();
        updateFrame(testWindow());
        drawFrame(*program, quad, cube, textures);
        glfwSwapBuffers(testWindow());
        glfwPollEvents();
        return stopRecordingGlCalls();
    }

    // The whole frame in describe's form: fifteen calls that come once, then two for each
    // placement, which makes 35 for ten placements. The locations come from SetUp, while the
    // lookups in the list are those the frame makes itself.
    std::vector<std::string> expectedFrame(GLenum polygonMode, int renderingType,
                                           GLuint vertexArray, int indexCount) const
    {
        // The order counts as much as the content. The program must be in use before a uniform is
        // set, and each glBindTexture acts on the unit made active just before it. GL_TRUE asks GL
        // to transpose, as Mat4 is stored by rows.
        std::vector<std::string> expected = {
            call("glPolygonMode", {GL_FRONT_AND_BACK, polygonMode}),
            call("glClear", {GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT}),
            call("glUseProgram", {program->id}),
            lookup(program->id, "renderingType"),
            call("glUniform1i", {typeLocation, renderingType}),
            call("glActiveTexture", {GL_TEXTURE0}),
            call("glBindTexture", {GL_TEXTURE_2D, textures.texture1Id}),
            call("glActiveTexture", {GL_TEXTURE1}),
            call("glBindTexture", {GL_TEXTURE_2D, textures.texture2Id}),
            lookup(program->id, "model"),
            lookup(program->id, "view"),
            lookup(program->id, "projection"),
            call("glUniformMatrix4fv", {viewLocation, 1, GL_TRUE}),
            call("glUniformMatrix4fv", {projectionLocation, 1, GL_TRUE}),
            call("glBindVertexArray", {vertexArray}),
        };
        // The vertex array is bound once, ahead of the loop; between two draws only the model
        // matrix changes.
        for (unsigned i = 0; i < placementCount; ++i) {
            expected.push_back(call("glUniformMatrix4fv", {modelLocation, 1, GL_TRUE}));
            expected.push_back(call("glDrawElements", {GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, 0}));
        }
        return expected;
    }
};

// A key sent to the window arrives some time later, through the event queue, so the caller must
// wait until GLFW itself reports the state. Gives up after 30 seconds and returns false, so that a
// lost event fails the test and does not hang it.
bool pollUntilKeyIs(int key, int state)
{
    for (const double deadline = glfwGetTime() + 30.0; glfwGetTime() < deadline;) {
        glfwPollEvents();
        if (glfwGetKey(testWindow(), key) == state) return true;
    }
    return false;
}

// Spins without polling events, so the key states stay as they are during the wait. It returns no
// sooner than asked, which lets a test rely on a least frame length.
void waitForClockToPass(double seconds)
{
    const double until = glfwGetTime() + seconds;
    while (glfwGetTime() < until) {
    }
}

// Every integer argument and offset of the call, and a name it was given.
std::string describeWhole(const GlCall& call)
{
    // Unlike describe, this goes by argCount, so a call without arguments gives
    // "glCreateProgram()". A name follows the integers: argument 3 with the text "model" gives
    // "glGetUniformLocation(3,model)".
    std::string text = call.name + "(";
    for (int i = 0; i < call.argCount; ++i) {
        text += (i == 0 ? "" : ",") + std::to_string(call.args[i]);
    }
    if (!call.text.empty()) {
        text += (call.argCount == 0 ? "" : ",") + call.text;
    }
    return text + ")";
}

// Puts a data pointer in the integer form the log uses, so a test can state that a buffer was
// filled from one particular array and not just with the right number of bytes.
long long address(const void* pointer)
{
    return reinterpret_cast<long long>(pointer);
}

// Keeps one string per call in the order made, so comparing two lists catches a missing, extra or
// misplaced call alike.
std::vector<std::string> described(const std::vector<GlCall>& calls)
{
    std::vector<std::string> names;
    for (const GlCall& c : calls) {
        names.push_back(describe(c));
    }
    return names;
}

} // namespace

// With the default toggles a frame is filled, of rendering type 1 and draws the quad's 6 indices.
// Three frames in a row show that nothing is done in the first one only, the uniform lookups
// included.
TEST_F(ViewerFrames, EachFrameMakesExactlyTheStatedCalls)
{
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(described(recordFrame()), expectedFrame(GL_FILL, 1, quad.vertexArray, 6))
            << "frame " << frame;
    }
}

// The toggles are set directly, not through keys, and must show in the very next recorded frame.
// The cube's 36 indices are 6 faces of 2 triangles with 3 corners each.
TEST_F(ViewerFrames, TogglesShowInTheNextFramesCalls)
{
    app.toggles.wireframeHeld = true;
    app.toggles.showCubes = 1;
    app.toggles.renderingType = 3;
    EXPECT_EQ(described(recordFrame()), expectedFrame(GL_LINE, 3, cube.vertexArray, 36));
    // renderingType stays at 3 from here on, which shows that the polygon mode and the choice of
    // mesh change without it.
    app.toggles.wireframeHeld = false;
    app.toggles.showCubes = 0;
    EXPECT_EQ(described(recordFrame()), expectedFrame(GL_FILL, 3, quad.vertexArray, 6));
    app.toggles.showCubes = 2; // any value but 0 draws the cubes
    EXPECT_EQ(described(recordFrame()), expectedFrame(GL_FILL, 3, cube.vertexArray, 36));
}

TEST_F(ViewerFrames, UploadsTheCameraMatricesAndEachPlacementsModel)
{
    // Values set by the test, so that the uploaded matrices must come from the camera's current
    // state. No key is held, so updateFrame leaves the position as set.
    app.camera.position = {0.5f, -1.0f, 4.0f};
    app.camera.fieldOfView = 30.0f;
    const std::vector<GlCall> calls = recordFrame();
    // These point into calls, which must therefore stay alive and unchanged while they are used.
    std::vector<const GlCall*> uploads;
    for (const GlCall& c : calls) {
        if (c.name == "glUniformMatrix4fv") uploads.push_back(&c);
    }
    // View, projection and ten models, in that order. It is an ASSERT because the code below
    // indexes up to uploads[11].
    ASSERT_EQ(uploads.size(), 12u);
    // Made by the same functions from the same inputs as the frame's own, so the elements can be
    // compared for exact equality.
    const Mat4 view = mat4LookAt(app.camera.position, app.camera.front, app.camera.up);
    const Mat4 projection = mat4Perspective(30.0f);
    for (int e = 0; e < 16; ++e) {
        EXPECT_EQ(uploads[0]->matrix[e], view.m[e]) << "view element " << e;
        EXPECT_EQ(uploads[1]->matrix[e], projection.m[e]) << "projection element " << e;
    }
    // Each model stands at its placement, rotated by a later clock reading
    // than the one before it, 20 degrees further on.
    for (unsigned i = 0; i < placementCount; ++i) {
        // In a matrix stored by rows, element (row, column) is at 4 x row + column, so the
        // translation in column 3 sits at 3, 7 and 11.
        const float* m = uploads[2 + i]->matrix;
        EXPECT_EQ(m[3], instancePositions[i].x);
        EXPECT_EQ(m[7], instancePositions[i].y);
        EXPECT_EQ(m[11], instancePositions[i].z);
        // The trace of a rotation is 1 + 2 cos(angle), whatever the axis: 3 for no turn, 1 for 90
        // degrees. One number thus stands for how far the model has turned.
        const double trace = double(m[0]) + m[5] + m[10];
        const double now = glfwGetTime();
        bool matched = false;
        // The clock read for this placement lies between the frame's start and now.
        for (double t = app.frameClock.lastFrameTime; t <= now + 1e-3 && !matched; t += 1e-4) {
            // The frame's own reading is not recorded, so candidate times 0.1 ms apart are tried
            // until one gives the uploaded trace. The tolerance of 1e-3 takes up the gap between
            // two candidates and the rounding of the time to float.
            const Mat4 model = placementModel(i, static_cast<float>(t));
            matched = std::abs(trace - (double(model.m[0]) + model.m[5] + model.m[10])) < 1e-3;
        }
        EXPECT_TRUE(matched) << "placement " << i;
    }
}

namespace {

// What the placements' drawing asked of its caller, in order: 'c' for a
// clock reading, 'd' for a draw; and the readings given.
std::string placementEvents;
// At namespace scope because the two callbacks below are plain functions that are handed no
// context. Whoever uses them must clear both this and placementEvents first.
std::vector<double> clockReadings;

// Stands in for the clock. The number of readings so far sets the next one: 5.0, 6.5, 8.0 and so
// on to 18.5 for the tenth, so a reading can be told from every other.
double nextClockReading()
{
    placementEvents += 'c';
    // Each reading its own: 5 seconds, then a second and a half more each time.
    clockReadings.push_back(5.0 + 1.5 * static_cast<double>(clockReadings.size()));
    return clockReadings.back();
}

// Takes the place of the real draw: it notes only that a draw came at this point, and issues no GL
// call.
void noteDraw(GLuint /*vertexArray*/, GLsizei /*indexCount*/)
{
    placementEvents += 'd';
}

} // namespace

// Calls drawPlacements by itself with a substitute clock and draw, so the order of readings and
// draws can be seen and each reading is known exactly, where the test of a whole frame has to
// search for it.
TEST_F(ViewerFrames, EachPlacementReadsTheClockItselfBeforeItsDrawAndSpinsByThatReading)
{
    placementEvents.clear();
    clockReadings.clear();
    // glUniform calls act on the program in use, and no drawFrame has run here to select it.
    program->use();
    startRecordingGlCalls();
    drawPlacements(*program, modelLocation, quad, cube, 0, {nextClockReading, noteDraw});
    const std::vector<GlCall> calls = stopRecordingGlCalls();
    // Ten readings, each before its own placement's draw: none reused, none
    // taken ahead for a later placement.
    EXPECT_EQ(placementEvents, "cdcdcdcdcdcdcdcdcdcd");
    // Ten and not twelve this time: view and projection are uploaded outside drawPlacements.
    std::vector<const GlCall*> uploads;
    for (const GlCall& c : calls) {
        if (c.name == "glUniformMatrix4fv") uploads.push_back(&c);
    }
    ASSERT_EQ(uploads.size(), 10u);
    ASSERT_EQ(clockReadings.size(), 10u);
    // The model uploaded for placement i is the one spun by the i-th reading
    // and by no other.
    for (unsigned i = 0; i < 10; ++i) {
        // All 100 pairs are tried. Placement 2 must match reading 2, which is 8.0, bit for bit,
        // and must differ from the models the other nine readings give; a placement that used its
        // neighbour's reading would fail twice.
        for (unsigned k = 0; k < 10; ++k) {
            const Mat4 model = placementModel(i, static_cast<float>(clockReadings[k]));
            const bool same = std::equal(model.m, model.m + 16, uploads[i]->matrix);
            EXPECT_EQ(same, k == i) << "placement " << i << ", reading " << k;
        }
    }
}

// The first frame only provides a known starting time. Subtracting the same two floats gives the
// same result, so deltaTime can be compared exactly. The last check rounds a later clock reading
// to float too, so rounding cannot put it below the frame's time.
TEST_F(ViewerFrames, FrameClockMeasuresTheTimeBetweenFrames)
{
    recordFrame();
    const float first = app.frameClock.lastFrameTime;
    recordFrame();
    EXPECT_EQ(app.frameClock.deltaTime, app.frameClock.lastFrameTime - first);
    EXPECT_GT(app.frameClock.lastFrameTime, first);
    EXPECT_LE(app.frameClock.lastFrameTime, static_cast<float>(glfwGetTime()));
}

TEST_F(ViewerFrames, AnArrowKeyMovesByThisFramesDeltaTime)
{
    // Goes through the window's real key events and not through app state, so the key must be seen
    // as pressed before the first frame is run.
    sendKeyToWindow(testWindow(), "Up", true);
    ASSERT_TRUE(pollUntilKeyIs(GLFW_KEY_UP, GLFW_PRESS));
    // Frames of clearly different lengths, so that the last frame's step
    // cannot pass for this one's.
    recordFrame();
    waitForClockToPass(0.01);
    recordFrame();
    waitForClockToPass(0.08);
    // Taken after two frames that have already moved the camera, so the difference below is the
    // third frame's step alone.
    const Vec3 before = app.camera.position;
    recordFrame();
    // Released before the checks, so that a held key does not reach the next test. The wait polls
    // events but runs no updateFrame, so the camera stays where the third frame left it.
    sendKeyToWindow(testWindow(), "Up", false);
    ASSERT_TRUE(pollUntilKeyIs(GLFW_KEY_UP, GLFW_RELEASE));
    // Looking along -z: z = speed x -1 + z, with speed = deltaTime x 4.5.
    EXPECT_GT(app.frameClock.deltaTime, 0.08f);
    // Written in the same order of operations as the movement, so that the floats agree exactly. A
    // deltaTime of 0.1 gives a step of 0.45 towards smaller z.
    EXPECT_EQ(app.camera.position.z, (app.frameClock.deltaTime * 4.5f) * -1.0f + before.z);
    EXPECT_EQ(app.camera.position.x, before.x);
}

// Each object goes in a delete call of its own with a count of 1, the vertex array before its
// buffers and the quad before the cube. The quad has three attribute buffers, the cube a single
// one.
TEST_F(ViewerFrames, ShutdownDeletesEachMeshObjectInOrder)
{
    startRecordingGlCalls();
    deleteMeshes(quad, cube);
    const std::vector<std::string> expected = {
        call("glDeleteVertexArrays", {1, quad.vertexArray}),
        call("glDeleteBuffers", {1, quad.positionBuffer}),
        call("glDeleteBuffers", {1, quad.colourBuffer}),
        call("glDeleteBuffers", {1, quad.texCoordBuffer}),
        call("glDeleteBuffers", {1, quad.indexBuffer}),
        call("glDeleteVertexArrays", {1, cube.vertexArray}),
        call("glDeleteBuffers", {1, cube.vertexBuffer}),
        call("glDeleteBuffers", {1, cube.indexBuffer}),
    };
    EXPECT_EQ(described(stopRecordingGlCalls()), expected);
    // TearDown deletes again; deleting unused names is harmless in GL.
}

// Does without the fixture, because the recording has to cover the making of the objects, which
// SetUp does before any recording. The images are copied here as well, since the expected uploads
// need them loaded.
TEST(StartUp, EachObjectIsMadeWithExactlyTheStatedCalls)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const std::string dir = makeScratchDir();
    for (const char* file : {"/Kestrovalim_Camera_shader.vs", "/Kestrovalim_Camera_shader.fs"}) {
        copyFile(std::string(KESTROVALIM_SOURCE_DIR) + file, dir + file);
    }
    // The images keep their subdirectory, which has to exist before anything is copied into it.
    ASSERT_EQ(mkdir((dir + "/resources").c_str(), 0755), 0);
    for (const char* file : {"/resources/image_icon1.jpg", "/resources/image_icon2_w_transparency.png"}) {
        copyFile(std::string(KESTROVALIM_SOURCE_DIR) + file, dir + file);
    }
    ASSERT_EQ(chdir(dir.c_str()), 0);

    beginStdoutCapture();
    startRecordingGlCalls();
    const ShaderProgram program("Kestrovalim_Camera_shader.vs", "Kestrovalim_Camera_shader.fs");
    const QuadMesh quad = createQuadMesh();
    const CubeMesh cube = createCubeMesh();
    const SceneTextures textures = createSceneTextures(program, texture1Path, texture2Path);
    std::vector<GlCall> calls = stopRecordingGlCalls();
    endStdoutCapture();
    // Back to the old directory before the comparison, so that a mismatch does not leave later
    // tests in the scratch one.
    ASSERT_EQ(chdir(cwd), 0);

    std::vector<std::string> got;
    // The shader names are not taken from ShaderProgram but from the recorded glShaderSource
    // calls. While vertexShader is still negative it takes the name, after that fragmentShader
    // does: names 1 and 2 give vertexShader 1 and fragmentShader 2. That the first really is the
    // vertex stage is settled by the glCreateShader calls in the expected list.
    long long vertexShader = -1, fragmentShader = -1;
    for (const GlCall& c : calls) {
        got.push_back(describeWhole(c));
        if (c.name == "glShaderSource") (vertexShader < 0 ? vertexShader : fragmentShader) = c.args[0];
    }
    const long long p = program.id;
    // The calls for one texture. The name shows first in glBindTexture, as glGenTextures returns
    // it through a pointer. The alignment of 1 lets rows of any byte length be read, and is put
    // back to GL's default of 4 afterwards. Both images are expected to be 512 x 512.
    const auto tex = [](long long name, long long format) {
        return std::vector<std::string>{
            call("glGenTextures", {1}),
            call("glBindTexture", {GL_TEXTURE_2D, name}),
            call("glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT}),
            call("glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT}),
            call("glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR}),
            call("glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR}),
            call("glGetIntegerv", {GL_MAX_TEXTURE_SIZE}),
            call("glPixelStorei", {GL_UNPACK_ALIGNMENT, 1}),
            call("glTexImage2D", {GL_TEXTURE_2D, 0, format, 512, 512, 0}),
            call("glPixelStorei", {GL_UNPACK_ALIGNMENT, 4}),
            call("glGenerateMipmap", {GL_TEXTURE_2D}),
        };
    };
    // Stride and offset are in bytes. glVertexAttribPointer takes the buffer bound to
    // GL_ARRAY_BUFFER at that moment, so each use below must follow the bind of its own buffer.
    const auto attribute = [](long long index, long long size, long long stride, long long offset) {
        return std::vector<std::string>{call("glVertexAttribPointer", {index, size, GL_FLOAT, GL_FALSE, stride, offset}),
                                        call("glEnableVertexAttribArray", {index})};
    };
    std::vector<std::string> expected = {
        // The program: each stage compiled and checked, linked, the stages let go.
        call("glCreateShader", {GL_VERTEX_SHADER}),
        call("glShaderSource", {vertexShader, 1}),
        call("glCompileShader", {vertexShader}),
        call("glGetShaderiv", {vertexShader, GL_COMPILE_STATUS}),
        call("glCreateShader", {GL_FRAGMENT_SHADER}),
        call("glShaderSource", {fragmentShader, 1}),
        call("glCompileShader", {fragmentShader}),
        call("glGetShaderiv", {fragmentShader, GL_COMPILE_STATUS}),
        call("glCreateProgram", {}),
        call("glAttachShader", {p, vertexShader}),
        call("glAttachShader", {p, fragmentShader}),
        call("glLinkProgram", {p}),
        call("glGetProgramiv", {p, GL_LINK_STATUS}),
        call("glDeleteShader", {vertexShader}),
        call("glDeleteShader", {fragmentShader}),
        // The quad: a buffer for each attribute, then its indices.
        call("glGenVertexArrays", {1}),
        call("glGenBuffers", {1}),
        call("glGenBuffers", {1}),
        call("glGenBuffers", {1}),
        call("glGenBuffers", {1}),
        call("glBindVertexArray", {quad.vertexArray}),
        call("glBindBuffer", {GL_ARRAY_BUFFER, quad.positionBuffer}),
        call("glBufferData", {GL_ARRAY_BUFFER, 48, address(quadPositions), GL_STATIC_DRAW}),
    };
    const auto append = [&](const std::vector<std::string>& more) {
        expected.insert(expected.end(), more.begin(), more.end());
    };
    // Three floats of 4 bytes make a stride of 12, and four vertices make the 48 bytes uploaded
    // above.
    append(attribute(0, 3, 12, 0));
    append({call("glBindBuffer", {GL_ARRAY_BUFFER, quad.colourBuffer}),
            call("glBufferData", {GL_ARRAY_BUFFER, 48, address(quadColours), GL_STATIC_DRAW})});
    append(attribute(1, 3, 12, 0));
    append({call("glBindBuffer", {GL_ARRAY_BUFFER, quad.texCoordBuffer}),
            call("glBufferData", {GL_ARRAY_BUFFER, 32, address(quadTexCoords), GL_STATIC_DRAW})});
    // Two floats a vertex: a stride of 8, and 32 bytes for four vertices.
    append(attribute(2, 2, 8, 0));
    // The index buffer's binding is part of the vertex array's state, so it is bound while the
    // array still is, and the array is unbound last. 24 bytes are 6 indices of 4 bytes.
    append({call("glBindBuffer", {GL_ELEMENT_ARRAY_BUFFER, quad.indexBuffer}),
            call("glBufferData", {GL_ELEMENT_ARRAY_BUFFER, 24, address(quadIndices), GL_STATIC_DRAW}),
            call("glBindVertexArray", {0}),
            // The cube: one interleaved buffer, then its indices.
            call("glGenVertexArrays", {1}),
            call("glGenBuffers", {1}),
            call("glGenBuffers", {1}),
            call("glBindVertexArray", {cube.vertexArray}),
            call("glBindBuffer", {GL_ARRAY_BUFFER, cube.vertexBuffer}),
            call("glBufferData", {GL_ARRAY_BUFFER, 768, address(cubeVertices), GL_STATIC_DRAW})});
    // A vertex here is 3 + 3 + 2 floats, or 32 bytes, with the attributes at offsets 0, 12 and 24.
    // The 768 bytes are thus 24 vertices, four for each face.
    append(attribute(0, 3, 32, 0));
    append(attribute(1, 3, 32, 12));
    append(attribute(2, 2, 32, 24));
    append({call("glBindBuffer", {GL_ELEMENT_ARRAY_BUFFER, cube.indexBuffer}),
            call("glBufferData", {GL_ELEMENT_ARRAY_BUFFER, 144, address(cubeIndices), GL_STATIC_DRAW}),
            call("glBindVertexArray", {0})});
    // The textures, then the samplers pointed at their units.
    append(tex(textures.texture1Id, GL_RGB));
    append(tex(textures.texture2Id, GL_RGBA));
    // The program must be in use before its samplers are set. The uniformLocation calls in this
    // list run after the recording has stopped, so they add nothing to what was recorded.
    append({call("glUseProgram", {p}), "glGetUniformLocation(" + std::to_string(p) + ",texture1)",
            call("glUniform1i", {program.uniformLocation("texture1"), 0}),
            "glGetUniformLocation(" + std::to_string(p) + ",texture2)",
            call("glUniform1i", {program.uniformLocation("texture2"), 1})});
    EXPECT_EQ(got, expected);
    deleteMeshes(quad, cube);
}
