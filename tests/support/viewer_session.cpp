/*
 * Runs the viewer as a child process on a private X server and judges it from outside, by its
 * pixels, exit status and output. startViewerSession fills a ViewerSession with the server,
 * connection, process and windows; the input, capture and wait functions work on those handles,
 * and endViewerSession releases them. Input goes in as X events and its effect is found by
 * polling, since the viewer draws in its own time. The command and its files come from one shared
 * viewerProgram, so that must be set before a session starts.
 */
#include "support/viewer_session.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/scratch_files.h"
#include "tools/x_input.h"
#include "tools/x_window.h"

namespace {

using Clock = std::chrono::steady_clock;

ViewerProgram viewerProgram = nativeViewerProgram();

void pause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Starts the viewer in dir. Its standard output goes to the file out, or to
// a pipe whose read end lands in *pipeReadEnd, or nowhere at all.
pid_t spawnViewer(const std::string& dir, const char* display, const std::string& out,
                  const std::string& err, const ViewerLaunch& launch = {}, int* pipeReadEnd = nullptr)
{
    int pipeEnds[2] = {-1, -1};
    if ((launch.stdoutToPipe || launch.stdoutReaderGone) && pipe(pipeEnds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    if (launch.stdoutReaderGone) {
        // The reader: it holds the read end, then exits without reading.
        const pid_t reader = fork();
        if (reader == 0) {
            close(pipeEnds[1]);
            _exit(0);
        }
        // With this copy closed and the reader reaped, no read end is left before the viewer is
        // forked, so its first write already meets a broken pipe.
        close(pipeEnds[0]);
        waitpid(reader, nullptr, 0);
    }
    const pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        // _exit skips the test program's exit handlers and stdio buffers, which the child holds as
        // copies. 126 stands for a folder that cannot be entered, 127 below for a command that
        // cannot be run.
        if (chdir(dir.c_str()) != 0) _exit(126);
        const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(errFd, 2);
        if (launch.closeStdout) {
            close(1);
        } else if (launch.stdoutToPipe) {
            dup2(pipeEnds[1], 1);
            close(pipeEnds[0]);
            close(pipeEnds[1]);
        } else if (launch.stdoutReaderGone) {
            dup2(pipeEnds[1], 1);
            close(pipeEnds[1]);
        } else {
            dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        }
        // Set between fork and exec: exec keeps the limit, and the test process stays free of it.
        if (launch.memoryLimitBytes != 0) {
            const rlimit limit{launch.memoryLimitBytes, launch.memoryLimitBytes};
            setrlimit(RLIMIT_AS, &limit);
        }
        if (display != nullptr) {
            setenv("DISPLAY", display, 1);
        } else {
            unsetenv("DISPLAY");
        }
        std::vector<char*> argv;
        for (const std::string& word : viewerProgram.command) {
            argv.push_back(const_cast<char*>(word.c_str()));
        }
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // The parent must drop its write end, or readLineFromPipe would see no end of file after the
    // viewer exits.
    if (launch.stdoutToPipe) {
        close(pipeEnds[1]);
        *pipeReadEnd = pipeEnds[0];
    }
    if (launch.stdoutReaderGone) {
        close(pipeEnds[1]);
    }
    return pid;
}

// Xlib's default handler ends the process on a protocol error; this one lets the test go on when,
// say, a request names a window the viewer has already destroyed.
int ignoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

ViewerProgram nativeViewerProgram()
{
    return {{KESTROVALIM_VIEWER}, KESTROVALIM_SOURCE_DIR, {}};
}

void setViewerProgram(const ViewerProgram& program)
{
    viewerProgram = program;
}

std::string prepareWorkingDir(const ViewerFiles& files)
{
    const std::string dir = makeScratchDir();
    const std::string& source = viewerProgram.filesDir;
    for (const std::string& file : viewerProgram.extraFiles) {
        copyFile(source + "/" + file, dir + "/" + file);
    }
    if (files.vertexShader) {
        copyFile(source + "/Kestrovalim_Camera_shader.vs", dir + "/Kestrovalim_Camera_shader.vs");
    }
    if (files.fragmentShader) {
        copyFile(source + "/Kestrovalim_Camera_shader.fs", dir + "/Kestrovalim_Camera_shader.fs");
    }
    if (files.images) {
        // copyFile makes no folders, so resources/ has to exist before the images are copied.
        if (mkdir((dir + "/resources").c_str(), 0755) != 0) {
            throw std::runtime_error("cannot create resources/ in " + dir);
        }
        for (const char* image : {"image_icon1.jpg", "image_icon2_w_transparency.png"}) {
            copyFile(source + "/resources/" + image, dir + "/resources/" + image);
        }
    }
    return dir;
}

ViewerSession startViewerSession(const ViewerFiles& files, const ViewerLaunch& launch)
{
    ViewerSession session;
    session.server = startXvfb();
    session.display = XOpenDisplay(session.server.display.c_str());
    if (session.display == nullptr) {
        throw std::runtime_error("cannot connect to " + session.server.display);
    }
    XSetErrorHandler(ignoreXErrors);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(session.display, &eventBase, &errorBase, &major, &minor)) {
        throw std::runtime_error("the X server lacks the XTest extension");
    }
    // Without a window manager the window opens at the top-left corner.
    XTestFakeMotionEvent(session.display, 0, 400, 300, CurrentTime);
    // Waits until the server has handled the motion, so the pointer is in place before the viewer
    // starts.
    XSync(session.display, False);

    session.dir = prepareWorkingDir(files);
    // Has to run between the copying and the spawn: it may replace copied files, and the viewer
    // must find the result.
    if (files.arrange) {
        files.arrange(session.dir);
    }
    session.stdoutPath = session.dir + "/viewer.stdout";
    session.stderrPath = session.dir + "/viewer.stderr";
    session.pid = spawnViewer(session.dir, session.server.display.c_str(), session.stdoutPath,
                              session.stderrPath, launch, &session.stdoutPipe);

    session.window = waitForWindowNamed(session.display, "Kestrovalim_Camera", 60.0);
    if (session.window == 0) {
        throw std::runtime_error("the viewer's window did not appear");
    }
    session.canvas = findCanvas(session.display, session.window, 800, 600);
    if (session.canvas == 0) {
        throw std::runtime_error("the viewer's window has no 800x600 drawing area");
    }
    focusWindow(session.display, session.window);
    // The first frame is on screen once anything but black shows.
    waitForScreen(session, [](const Screenshot& shot) { return isClearColour(shot, 0, 0); });
    return session;
}

// Each handle is reset once released, and a pid of -1, left by waitForExit, skips the kill. The
// viewer is killed and reaped first, so it is gone before its display is.
void endViewerSession(ViewerSession& session)
{
    if (session.pid > 0) {
        kill(session.pid, SIGKILL);
        waitpid(session.pid, nullptr, 0);
        session.pid = -1;
    }
    if (session.stdoutPipe >= 0) {
        close(session.stdoutPipe);
        session.stdoutPipe = -1;
    }
    if (session.display != nullptr) {
        XCloseDisplay(session.display);
        session.display = nullptr;
    }
    stopXvfb(session.server);
}

int runViewerWithoutDisplay(const std::string& dir, std::string& output, std::string& errors)
{
    return runViewerOnDisplay(dir, nullptr, output, errors);
}

// Waits without a deadline, so it suits launches that end on their own. The files are read once
// the process is reaped. A viewer ended by a signal gives -1; a command that could not be run
// gives spawnViewer's 127.
int runViewerOnDisplay(const std::string& dir, const char* display, std::string& output, std::string& errors)
{
    const pid_t pid = spawnViewer(dir, display, dir + "/viewer.stdout", dir + "/viewer.stderr");
    int status = 0;
    waitpid(pid, &status, 0);
    output = readFile(dir + "/viewer.stdout");
    errors = readFile(dir + "/viewer.stderr");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void pressKey(ViewerSession& session, const char* keyName)
{
    sendKey(session.display, keyName, true);
}

void releaseKey(ViewerSession& session, const char* keyName)
{
    sendKey(session.display, keyName, false);
}

void tapKey(ViewerSession& session, const char* keyName)
{
    // A press and its release read in one poll still count as a press.
    pressKey(session, keyName);
    releaseKey(session, keyName);
}

void moveMouse(ViewerSession& session, int dx, int dy)
{
    // With the cursor disabled the viewer puts the pointer back at its
    // window's centre each time it has read a motion. Each step waits for
    // that before the next, so that however slow the frames, no step runs
    // into the window's edge before the viewer has taken the one before.
    const int step = 150;
    while (dx != 0 || dy != 0) {
        // Each axis is cut to at most 150 a step: dx 400, dy -100 goes out as (150, -100), (150,
        // 0), (100, 0). From the centre at (400, 300) such a step stays inside 800x600.
        const int sx = dx > step ? step : (dx < -step ? -step : dx);
        const int sy = dy > step ? step : (dy < -step ? -step : dy);
        sendRelativeMotion(session.display, sx, sy);
        dx -= sx;
        dy -= sy;
        // The minute counts for each step, not for the whole move.
        const Clock::time_point start = Clock::now();
        while (!pointerIsAt(session.display, session.canvas, 400, 300)) {
            if (secondsSince(start) > 60.0) {
                throw std::runtime_error("the viewer did not take a pointer motion within a minute");
            }
            pause(2);
        }
    }
}

void scrollWheel(ViewerSession& session, int clicks)
{
    sendWheel(session.display, clicks);
}

void closeWithWindowButton(ViewerSession& session)
{
    // The message a window manager sends when its close button is clicked; none runs here, so the
    // test sends it itself.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = session.window;
    event.xclient.message_type = XInternAtom(session.display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(session.display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // An empty event mask delivers the event to the client that created the window, here the
    // viewer.
    XSendEvent(session.display, session.window, False, NoEventMask, &event);
    XSync(session.display, False);
}

Screenshot captureWindow(ViewerSession& session)
{
    Screenshot shot;
    shot.rgb = readWindowRgb(session.display, session.canvas, 800, 600);
    if (!shot.rgb.empty()) {
        shot.width = 800;
        shot.height = 600;
    }
    return shot;
}

namespace {

// Red 0.2, green and blue 0.3, as 8-bit values give or take rounding.
bool clearColourPixel(const unsigned char* p)
{
    // 0.2 * 255 is 51 and 0.3 * 255 is 76.5, so red 49 to 53 and green and blue 75 to 79 pass.
    return std::abs(p[0] - 51) <= 2 && std::abs(p[1] - 77) <= 2 && std::abs(p[2] - 77) <= 2;
}

} // namespace

bool isClearColour(const Screenshot& shot, int x, int y)
{
    if (shot.rgb.empty()) {
        return false;
    }
    // Three bytes a pixel, row by row: (799, 599) of 800x600 starts at 3 * (599 * 800 + 799) =
    // 1439997. x and y must lie inside the picture.
    return clearColourPixel(&shot.rgb[3 * (static_cast<size_t>(y) * static_cast<size_t>(shot.width) +
                                           static_cast<size_t>(x))]);
}

bool cornersAreClearColour(const Screenshot& shot)
{
    // For an empty picture the first call is false, so the corners at width - 1 = -1 are not
    // reached.
    return isClearColour(shot, 0, 0) && isClearColour(shot, shot.width - 1, 0) &&
           isClearColour(shot, 0, shot.height - 1) &&
           isClearColour(shot, shot.width - 1, shot.height - 1);
}

double fractionWhere(const Screenshot& shot, bool (*pixelMatches)(const unsigned char* rgb))
{
    // Keeps the division below from 0 / 0; -1 fails both a test for more than some share and a
    // test for exactly 0.
    if (shot.rgb.empty()) {
        return -1.0;
    }
    size_t matching = 0;
    for (size_t i = 0; i < shot.rgb.size(); i += 3) {
        matching += pixelMatches(&shot.rgb[i]) ? 1 : 0;
    }
    return static_cast<double>(matching) / static_cast<double>(shot.rgb.size() / 3);
}

double coveredFraction(const Screenshot& shot)
{
    return fractionWhere(shot, [](const unsigned char* p) { return !clearColourPixel(p); });
}

double redFraction(const Screenshot& shot)
{
    return fractionWhere(shot, [](const unsigned char* p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; });
}

double darkFraction(const Screenshot& shot)
{
    return fractionWhere(shot, [](const unsigned char* p) { return p[0] < 45 && p[1] < 45 && p[2] < 70; });
}

bool waitForScreen(ViewerSession& session, const std::function<bool(const Screenshot&)>& condition,
                   double seconds)
{
    const Clock::time_point start = Clock::now();
    // The condition is tried at least once, even with seconds at 0. Time is checked between tries,
    // so a slow capture can overrun the deadline.
    do {
        if (condition(captureWindow(session))) {
            return true;
        }
        pause(30);
    } while (secondsSince(start) < seconds);
    return false;
}

int waitForExit(ViewerSession& session, double seconds)
{
    const Clock::time_point start = Clock::now();
    do {
        int status = 0;
        if (waitpid(session.pid, &status, WNOHANG) == session.pid) {
            // The process is reaped and its pid may be reused; -1 keeps endViewerSession from
            // killing a stranger.
            session.pid = -1;
            // A signal's number is added to 128, as shells do: SIGKILL gives 137. Neither form can
            // equal the -1000 of a timeout.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        pause(20);
    } while (secondsSince(start) < seconds);
    return -1000;
}

std::string viewerOutput(const ViewerSession& session)
{
    // Throws when the launch sent standard output elsewhere, as the file then does not exist.
    // While the viewer runs, text still in its buffers is absent.
    return readFile(session.stdoutPath);
}

std::string readLineFromPipe(ViewerSession& session, double seconds)
{
    std::string line;
    const Clock::time_point start = Clock::now();
    while (secondsSince(start) < seconds) {
        // Waits in slices of 50 ms so the deadline is checked even when nothing arrives. With no
        // pipe, poll skips the descriptor -1 and the result is an empty string at the deadline.
        pollfd ready{session.stdoutPipe, POLLIN, 0};
        if (poll(&ready, 1, 50) <= 0) {
            continue;
        }
        char c = 0;
        // One byte at a time, so nothing past the line end is taken and the next call starts on
        // the next line.
        if (read(session.stdoutPipe, &c, 1) != 1) {
            break; // the viewer closed its end
        }
        line += c;
        if (c == '\n') {
            return line;
        }
    }
    return line;
}

bool isRunning(const ViewerSession& session)
{
    int status = 0;
    // The pid test comes first since waitpid(-1) would ask about any child of the test. 0 means
    // the viewer exists and has not ended.
    return session.pid > 0 && waitpid(session.pid, &status, WNOHANG) == 0;
}

unsigned long peakAddressSpaceBytes(const ViewerSession& session)
{
    const std::string status = readFile("/proc/" + std::to_string(session.pid) + "/status");
    const size_t at = status.find("VmPeak:");
    // Skips the 7 characters of the label; stoul passes over the blanks and stops at the unit, so
    // "VmPeak: 2048 kB" gives 2048 * 1024 = 2097152. A process that has ended but is not yet
    // reaped has no such line and gives 0.
    return at == std::string::npos ? 0 : std::stoul(status.substr(at + 7)) * 1024;
}

SceneRunSeen runSceneRAndEscape(ViewerSession& session)
{
    SceneRunSeen seen;
    // A stage that fails is recorded and the run goes on, so the caller sees which stage broke. Of
    // 480000 pixels the limits ask for more than 9600 covered and 480 dark.
    seen.texturedScene = waitForScreen(session, [](const Screenshot& shot) {
        return cornersAreClearColour(shot) && coveredFraction(shot) > 0.02 && darkFraction(shot) > 0.001 &&
               redFraction(shot) == 0.0;
    });
    tapKey(session, "r");
    seen.vertexColoursAfterR =
        waitForScreen(session, [](const Screenshot& shot) { return redFraction(shot) > 0.0005; });
    tapKey(session, "Escape");
    seen.exitStatus = waitForExit(session, 60.0);
    seen.output = viewerOutput(session);
    return seen;
}
