#pragma once

#include <functional>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <sys/types.h>

#include "tools/xvfb_server.h"

// The real viewer executable, started in a scratch working directory on a
// private Xvfb and driven with real X input events (XTest).

// How the viewer is started: the command run in its working directory, the
// folder its shader files and resources/ are copied from, and any further
// files the working directory needs (a Windows build's .exe).
struct ViewerProgram {
    std::vector<std::string> command;
    std::string filesDir;
    std::vector<std::string> extraFiles;
};
// The native build by default; a test may start another, or wrap it.
void setViewerProgram(const ViewerProgram& program);
ViewerProgram nativeViewerProgram();

struct ViewerFiles {
    bool vertexShader = true;
    bool fragmentShader = true;
    bool images = true;
    // Runs on the prepared working directory before the viewer starts, to
    // put something awkward in a file's place.
    std::function<void(const std::string& dir)> arrange;
};

// How the viewer's process is set up: its standard output closed, or a pipe
// the test reads while the viewer runs; a limit on its address space.
struct ViewerLaunch {
    bool closeStdout = false;
    bool stdoutToPipe = false;
    // Standard output into a pipe whose only reader, a process of its own,
    // has already exited.
    bool stdoutReaderGone = false;
    unsigned long memoryLimitBytes = 0;
};

// A scratch working directory holding the files the viewer reads.
std::string prepareWorkingDir(const ViewerFiles& files);

struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb; // top row first
};

struct ViewerSession {
    XvfbServer server;
    Display* display = nullptr;
    std::string dir;
    std::string stdoutPath;
    std::string stderrPath;
    pid_t pid = -1;
    Window window = 0;
    Window canvas = 0; // the 800x600 area the viewer draws into
    int stdoutPipe = -1;
};

// Starts Xvfb, parks the pointer at the centre of where the window will be,
// starts the viewer and waits until its window is mapped and focused.
ViewerSession startViewerSession(const ViewerFiles& files = {}, const ViewerLaunch& launch = {});
// Kills whatever is still running and stops the X server.
void endViewerSession(ViewerSession& session);

// Runs the viewer in dir with DISPLAY unset and returns its exit status, with
// what it wrote to standard output and standard error.
int runViewerWithoutDisplay(const std::string& dir, std::string& output, std::string& errors);
// The same on the given display, for one that cannot give it a window.
int runViewerOnDisplay(const std::string& dir, const char* display, std::string& output, std::string& errors);

void pressKey(ViewerSession& session, const char* keyName);
void releaseKey(ViewerSession& session, const char* keyName);
void tapKey(ViewerSession& session, const char* keyName);
// Relative pointer motion in screen units, sent in steps the window can take.
void moveMouse(ViewerSession& session, int dx, int dy);
// Positive clicks scroll forward (button 4), negative back (button 5).
void scrollWheel(ViewerSession& session, int clicks);
void closeWithWindowButton(ViewerSession& session);

Screenshot captureWindow(ViewerSession& session);
// The share of pixels for which pixelMatches(rgb) holds; -1 for no picture.
double fractionWhere(const Screenshot& shot, bool (*pixelMatches)(const unsigned char* rgb));
// The share of pixels that are not the clear colour.
double coveredFraction(const Screenshot& shot);
bool isClearColour(const Screenshot& shot, int x, int y);
bool cornersAreClearColour(const Screenshot& shot);
// The share of strongly red pixels (the quad's red corner in vertex colours).
double redFraction(const Screenshot& shot);
// The share of very dark pixels (the first image's emblem; vertex colours
// alone are never this dark).
double darkFraction(const Screenshot& shot);

// What a whole short run showed: the scene with both textures in view, R
// turning it to the vertex colours, Escape's exit status, and the output.
struct SceneRunSeen {
    bool texturedScene = false;
    bool vertexColoursAfterR = false;
    int exitStatus = -1000;
    std::string output;
};
// Waits for the textured scene (corners in the clear colour, the emblem's
// dark, no pure red), taps R and waits for the vertex colours' red, then
// taps Escape and waits for the end: a viewer built some other way (Windows,
// a package) run through its main path.
SceneRunSeen runSceneRAndEscape(ViewerSession& session);

// Polls the window until the condition holds or the deadline passes.
bool waitForScreen(ViewerSession& session, const std::function<bool(const Screenshot&)>& condition,
                   double seconds = 30.0);
// The viewer's exit status, or -1000 when it is still running at the deadline.
int waitForExit(ViewerSession& session, double seconds = 30.0);
std::string viewerOutput(const ViewerSession& session);
// The next line the viewer writes into its pipe, end of line included; what
// has come when the deadline passes or the pipe closes, otherwise.
std::string readLineFromPipe(ViewerSession& session, double seconds = 30.0);
bool isRunning(const ViewerSession& session);
// The most address space the running viewer has held so far (VmPeak).
unsigned long peakAddressSpaceBytes(const ViewerSession& session);
