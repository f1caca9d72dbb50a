// Measures the real viewer against the bare loop on the current X display and
// prints one table. Frames and allocations are counted from outside by the
// preloaded frame probe; nothing in the viewer changes for it.
//   bench_driver VIEWER BARE_LOOP PROBE [--rounds N] [--seconds S] [--no-callgrind] [--long MINUTES] [--hostile]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include "bench/frame_probe.h"
}
#include "app/viewer_settings.h"
#include "tools/x_input.h"
#include "tools/x_window.h"

namespace {

using Clock = std::chrono::steady_clock;

// The parsed command line. workDir is where the child is started, because the viewer opens its
// shaders and images by relative path; hostileStarts substitutes a prepared directory.
struct Options {
    std::string viewer, bare, probe, workDir;
    int rounds = 5;
    double seconds = 3.0;
    double longMinutes = 0.0;
    bool callgrind = true;
    bool hostile = false;
};

// One child process under measurement. start creates it and maps its counters, settle finds its
// window, and finish ends it and unmaps the counters, after which swaps must not be called on it.
struct Running {
    pid_t pid = -1;
    FrameProbeCounters* counters = nullptr;
    std::string probeFile;
    // Read just before fork; measure subtracts it from firstSwapNs, so the start-up time includes
    // the fork and the exec.
    std::uint64_t spawnNs = 0;
    Window window = 0;
};

struct RunResult {
    double startupSeconds = 0, fps = 0, allocationsPerFrame = 0, ownAllocationsPerFrame = 0;
    long peakKb = 0;
};

std::uint64_t monotonicNs()
{
    // CLOCK_MONOTONIC does not jump when the wall clock is set, and it reads alike in parent and
    // child, so times taken in both can be subtracted.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec);
}

void pauseFor(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

std::uint64_t swaps(const Running& run)
{
    // The child changes this counter while the driver polls it, so the atomic load makes each pass
    // of a waiting loop read the memory again.
    return __atomic_load_n(&run.counters->swaps, __ATOMIC_ACQUIRE);
}

// Starts argv with the probe preloaded and its counters mapped here.
Running start(const Options& options, const std::vector<std::string>& argv, bool attribute)
{
    Running run;
    char pattern[] = "/tmp/kestrovalim-probe-XXXXXX";
    // mkstemp fills in the X characters in place, so pattern then holds the real path. ftruncate
    // extends the empty file with zero bytes, and settle takes a zero swap count to mean no frame
    // yet.
    const int fd = mkstemp(pattern);
    if (fd < 0 || ftruncate(fd, sizeof(FrameProbeCounters)) != 0) {
        std::perror("probe file");
        std::exit(1);
    }
    run.probeFile = pattern;
    // MAP_SHARED lets writes made by the child through the same file show up here. The mapping
    // outlives the descriptor, which can be closed at once.
    void* mapped = mmap(nullptr, sizeof(FrameProbeCounters), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    run.counters = static_cast<FrameProbeCounters*>(mapped);
    run.spawnNs = monotonicNs();
    run.pid = fork();
    // The child runs this block, so the environment changes and redirected output do not touch the
    // driver. It fails through _exit, which skips the stdio buffers copied from the parent; exit
    // could print their text a second time.
    if (run.pid == 0) {
        if (chdir(options.workDir.c_str()) != 0) _exit(126);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, 1);
        dup2(devNull, 2);
        setenv("LD_PRELOAD", options.probe.c_str(), 1);
        setenv("KESTROVALIM_PROBE_FILE", run.probeFile.c_str(), 1);
        if (attribute) setenv("KESTROVALIM_PROBE_OWN_ALLOCATIONS", "1", 1);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return run;
}

// Waits for the first frame and the window; for the cubes, presses S.
bool settle(Display* display, Running& run, bool cubes, double timeout)
{
    const Clock::time_point begin = Clock::now();
    // Polls until the first swap and gives up at the timeout, which also covers a child that has
    // died. The window search below gets the full timeout afresh, so both waits can take twice as
    // long.
    while (swaps(run) == 0) {
        if (std::chrono::duration<double>(Clock::now() - begin).count() > timeout) return false;
        pauseFor(0.005);
    }
    run.window = waitForWindowNamed(display, windowTitle, timeout);
    if (run.window == 0) return false;
    // sendKey names no window, so the focus decides who receives the S below and the Escape in
    // finish.
    focusWindow(display, run.window);
    if (cubes) {
        sendKey(display, "s", true);
        sendKey(display, "s", false);
    }
    return true;
}

// Reads one figure from the process's /proc status file. For "VmRSS:  5120 kB" the field and its
// colon must open the line, then atol skips the blanks and stops at the unit, giving 5120. Returns
// -1 when the process or the field is gone.
long statusKb(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
    }
    return -1;
}

// Ends a run with Escape, as a user would, and removes what start made. Returns the exit status,
// or -1 when a signal ended the child.
int finish(Display* display, Running& run)
{
    sendKey(display, "Escape", true);
    sendKey(display, "Escape", false);
    int status = 0;
    const Clock::time_point begin = Clock::now();
    // With WNOHANG, waitpid returns 0 while the child still runs, so the loop can keep a deadline.
    // After SIGKILL the blocking waitpid collects the child.
    while (waitpid(run.pid, &status, WNOHANG) == 0) {
        if (std::chrono::duration<double>(Clock::now() - begin).count() > 120) {
            kill(run.pid, SIGKILL);
            waitpid(run.pid, &status, 0);
            break;
        }
        pauseFor(0.01);
    }
    munmap(run.counters, sizeof(FrameProbeCounters));
    unlink(run.probeFile.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One complete run of a program. Rates come from the difference between two readings, which leaves
// out start-up and warm-up: 1000 swaps at the first reading and 1180 three seconds later make 180
// frames, or 60 per second.
RunResult measure(Display* display, const Options& options, const std::string& program, bool cubes,
                  bool attribute)
{
    Running run = start(options, {program}, attribute);
    RunResult result;
    if (!settle(display, run, cubes, 60)) {
        std::fprintf(stderr, "%s did not present a frame\n", program.c_str());
        std::exit(1);
    }
    result.startupSeconds = static_cast<double>(run.counters->firstSwapNs - run.spawnNs) * 1e-9;
    pauseFor(1.0); // warm-up
    const std::uint64_t swaps0 = swaps(run), allocs0 = run.counters->allocations,
                        own0 = run.counters->ownAllocations;
    const Clock::time_point t0 = Clock::now();
    if (attribute) {
        while (swaps(run) < swaps0 + 300) pauseFor(0.01); // a few hundred frames
    } else {
        pauseFor(options.seconds);
    }
    const std::uint64_t swaps1 = swaps(run), allocs1 = run.counters->allocations,
                        own1 = run.counters->ownAllocations;
    const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    const double frames = static_cast<double>(swaps1 - swaps0);
    result.fps = frames / elapsed;
    result.allocationsPerFrame = static_cast<double>(allocs1 - allocs0) / frames;
    result.ownAllocationsPerFrame = static_cast<double>(own1 - own0) / frames;
    // VmHWM is the peak resident size so far, read before finish because the /proc entry goes with
    // the process.
    result.peakKb = statusKb(run.pid, "VmHWM");
    finish(display, run);
    return result;
}

// Sorts its own copy, so the caller's list keeps its order. The list must not be empty, which main
// ensures by holding rounds at 1 or more. {61, 58, 60} gives 60; {58, 60, 61, 64} gives (60 + 61)
// / 2 = 60.5.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Callgrind's counts over the measured frames: own is what ran in the program's binary, total the
// whole process. Zero frames marks a count that was not taken, which the table prints as "not
// measured".
struct Instructions {
    double own = 0, total = 0, frames = 0;
};

// Instructions per frame from callgrind, instrumentation switched on only
// once the program is running frames.
Instructions countInstructions(Display* display, const Options& options, const std::string& program,
                               bool cubes)
{
    // The driver's process id keeps the output files of two drivers apart. --instr-atstart=no
    // leaves start-up out of the counts.
    const std::string out = "/tmp/kestrovalim-callgrind-" + std::to_string(getpid()) + ".out";
    Running run = start(options, {"valgrind", "--tool=callgrind", "--instr-atstart=no",
                                  "--callgrind-out-file=" + out, program}, false);
    Instructions result;
    // Programs run many times slower under callgrind, hence the longer timeout. A failure returns
    // an empty result and the table goes on, whereas measure ends the driver.
    if (!settle(display, run, cubes, 300)) {
        std::fprintf(stderr, "%s did not present a frame under callgrind\n", program.c_str());
        finish(display, run);
        return result;
    }
    const std::uint64_t warm = swaps(run) + 10;
    while (swaps(run) < warm) pauseFor(0.05);
    const std::string control = "callgrind_control -i %s " + std::to_string(run.pid) + " >/dev/null 2>&1";
    char command[256];
    std::snprintf(command, sizeof command, control.c_str(), "on");
    if (std::system(command) != 0) std::fprintf(stderr, "callgrind_control failed\n");
    const std::uint64_t swaps0 = swaps(run);
    const Clock::time_point begin = Clock::now();
    // Stops after 100 frames or 60 seconds, whichever comes first; the frames really counted
    // become the divisor.
    while (swaps(run) < swaps0 + 100 && std::chrono::duration<double>(Clock::now() - begin).count() < 60)
        pauseFor(0.05);
    std::snprintf(command, sizeof command, control.c_str(), "off");
    if (std::system(command) != 0) std::fprintf(stderr, "callgrind_control failed\n");
    result.frames = static_cast<double>(swaps(run) - swaps0);
    // Callgrind writes its output file as the program exits, so finish must come before
    // callgrind_annotate reads it.
    finish(display, run);

    // --inclusive=no gives each function its cost without its callees, so the lines can be added
    // up without counting an instruction twice. The threshold of 100 asks for the cheap functions
    // too.
    const std::string annotate = "callgrind_annotate --inclusive=no --threshold=100 " + out + " 2>/dev/null";
    FILE* pipe = popen(annotate.c_str(), "r");
    const std::regex total("^\\s*([0-9,]+)\\s+\\(100\\.0%\\)\\s+PROGRAM TOTALS");
    // Matches a function's line such as "1,234 (0.5%) file.cpp:drawFrame [/opt/viewer]": the first
    // group is the count with its commas, the second the object file in the brackets.
    const std::regex line("^\\s*([0-9,]+)\\s+\\([^)]*\\)\\s+.*\\[(.*)\\]\\s*$");
    const std::string programName = program.substr(program.find_last_of('/') + 1);
    char buffer[4096];
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        std::smatch match;
        std::string text = buffer;
        const auto number = [](std::string digits) {
            digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
            return std::atof(digits.c_str());
        };
        if (std::regex_search(text, match, total)) {
            result.total = number(match[1]);
        } else if (std::regex_search(text, match, line)) {
            const std::string object = match[2];
            // A line counts as own code when its object's path ends with the program's file name.
            // The size test comes first, as the subtraction would otherwise wrap around.
            if (object.size() >= programName.size() &&
                object.compare(object.size() - programName.size(), programName.size(), programName) == 0)
                result.own += number(match[1]);
        }
    }
    if (pipe != nullptr) pclose(pipe);
    unlink(out.c_str());
    return result;
}

// Runs the viewer under constant input for the minutes asked and compares memory samples, so a
// steady leak would show as growth from first to last.
void endurance(Display* display, const Options& options)
{
    Running run = start(options, {options.viewer}, false);
    if (!settle(display, run, false, 60)) {
        std::fprintf(stderr, "the viewer did not present a frame\n");
        std::exit(1);
    }
    const Clock::time_point begin = Clock::now();
    const double total = options.longMinutes * 60.0;
    std::fprintf(stderr, "endurance: %.1f minutes of mouse, wheel and key input, resident memory "
                         "sampled every 5 s after 10 s of warm-up\n", options.longMinutes);
    double nextReport = 60.0;
    std::vector<std::pair<double, long>> samples;
    double nextSample = 10.0; // after warm-up
    const char* keys[] = {"r", "s", "p"};
    int tick = 0;
    for (double now = 0; now < total; now = std::chrono::duration<double>(Clock::now() - begin).count()) {
        // Mouse, wheel and keys arrive throughout; the motion and the wheel
        // swing both ways so the scene stays in view.
        const int swing = (tick / 10) % 2 == 0 ? 40 : -40;
        // Ticks 0 to 9 move by (40, 20) with the wheel at 1, ticks 10 to 19 by (-40, -20) with it
        // at -1, so the motion sent adds up to zero every twenty ticks.
        sendRelativeMotion(display, swing, swing / 2);
        sendWheel(display, swing > 0 ? 1 : -1);
        // Each seventh tick taps the next key: r at tick 0, s at 7, p at 14 and r again at 21.
        if (tick % 7 == 0) {
            sendKey(display, keys[(tick / 7) % 3], true);
            sendKey(display, keys[(tick / 7) % 3], false);
        }
        ++tick;
        if (now >= nextSample) {
            samples.emplace_back(now, statusKb(run.pid, "VmRSS"));
            nextSample += 5.0;
        }
        if (now >= nextReport) {
            std::fprintf(stderr, "endurance: %.0f of %.0f minutes, resident %ld KiB\n", now / 60.0,
                         options.longMinutes, samples.empty() ? 0 : samples.back().second);
            nextReport += 60.0;
        }
        pauseFor(0.05);
    }
    // Read before finish, which unmaps the counters.
    const std::uint64_t frames = swaps(run);
    const int status = finish(display, run);
    if (samples.empty()) {
        std::printf("\nEndurance: too short for a memory sample (the first comes after 10 s)\n");
        return;
    }
    long low = samples.front().second, high = low;
    for (const auto& s : samples) {
        low = std::min(low, s.second);
        high = std::max(high, s.second);
    }
    std::printf("\nEndurance: %.1f minutes, %llu frames, %d input rounds, exit status %d\n",
                options.longMinutes, static_cast<unsigned long long>(frames), tick, status);
    std::printf("  resident memory after warm-up: first %ld KiB, last %ld KiB, min %ld KiB, max %ld KiB\n",
                samples.front().second, samples.back().second, low, high);
    std::printf("  growth from first to last sample: %+ld KiB over %zu samples; peak of the samples %ld KiB\n",
                samples.back().second - samples.front().second, samples.size(), high);
}

// A copy of the working directory with one image replaced by a hostile one.
std::string workDirWith(const Options& options, const std::string& image, const std::string& replacement)
{
    char pattern[] = "/tmp/kestrovalim-hostile-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    const std::string dir = pattern;
    // Copies the two shaders and the resources into the new directory, then lays the replacement
    // over the named image. An empty replacement leaves a plain copy, which is how the normal
    // start is made.
    const std::string command = "cp -r '" + options.workDir + "/Kestrovalim_Camera_shader.vs' '" + options.workDir +
                                "/Kestrovalim_Camera_shader.fs' '" + options.workDir + "/resources' '" + dir + "/'" +
                                (replacement.empty() ? "" : " && cp '" + replacement + "' '" + dir + "/" + image + "'");
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "could not prepare %s\n", dir.c_str());
        std::exit(1);
    }
    return dir;
}

// The viewer started with each of the fuzzer's hostile seeds in an image's
// place, against a normal start: time to the first frame and peak memory.
void hostileStarts(Display* display, const Options& options)
{
    const std::string seeds = options.workDir + "/tests/fixtures/fuzz/seeds/";
    // The first entry is the baseline for the differences printed below, so it has to stay at
    // index 0.
    const struct {
        const char* name;
        const char* image;
        std::string replacement;
    } cases[] = {
        {"normal start", "", ""},
        {"JPEG declaring 16384^2, cut short", texture1Path, seeds + "jpeg_truncated_16384_square.jpg"},
        {"progressive JPEG, the same", texture1Path, seeds + "jpeg_progressive_truncated_16384_square.jpg"},
        {"PNG of 1x1 inflating to 16 MiB", texture2Path, seeds + "png_data_past_its_header.png"},
    };
    std::vector<std::vector<double>> startup(std::size(cases));
    std::vector<long> peak(std::size(cases), 0);
    std::vector<std::string> dirs;
    for (const auto& c : cases) dirs.push_back(workDirWith(options, c.image, c.replacement));
    for (int round = 0; round < options.rounds; ++round) {
        for (size_t k = 0; k < std::size(cases); ++k) {
            Options here = options;
            here.workDir = dirs[k];
            // The frame rate is not used here, so half a second after the warm-up is enough for
            // the peak memory.
            here.seconds = 0.5;
            const RunResult r = measure(display, here, options.viewer, false, false);
            startup[k].push_back(r.startupSeconds);
            peak[k] = std::max(peak[k], r.peakKb);
            std::fprintf(stderr, "round %d %-36s first frame after %.3f s, peak %ld KiB\n", round + 1, cases[k].name,
                         r.startupSeconds, r.peakKb);
        }
    }
    std::printf("\n%-40s %16s %12s %16s %14s\n", "start (medians of alternating runs)", "first frame (s)",
                "difference", "peak memory (KiB)", "difference");
    for (size_t k = 0; k < std::size(cases); ++k) {
        std::printf("%-40s %16.3f %+12.3f %16ld %+14ld\n", cases[k].name, median(startup[k]),
                    median(startup[k]) - median(startup[0]), peak[k], peak[k] - peak[0]);
        // Each directory serves all the rounds, so it is removed only after its results are
        // printed.
        std::system(("rm -rf '" + dirs[k] + "'").c_str());
    }
}

} // namespace

// Parses the options and takes one of three paths: the endurance run, the hostile starts or the
// comparison table. --long wins over --hostile when both are given. Returns 2 for missing
// arguments and 1 without an X display.
int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s VIEWER BARE_LOOP PROBE [--rounds N] [--seconds S] [--no-callgrind] [--long MINUTES] [--hostile]\n", argv[0]);
        return 2;
    }
    Options options;
    options.viewer = argv[1];
    options.bare = argv[2];
    options.probe = argv[3];
    char cwd[4096];
    options.workDir = getcwd(cwd, sizeof cwd) != nullptr ? cwd : ".";
    for (int i = 4; i < argc; ++i) {
        const std::string flag = argv[i];
        // Looked up before the flag is known, with "0" used at the end of the line: a trailing
        // --rounds becomes max(1, 0) = 1.
        const char* value = i + 1 < argc ? argv[i + 1] : "0";
        if (flag == "--rounds") options.rounds = std::max(1, std::atoi(value));
        if (flag == "--seconds") options.seconds = std::atof(value);
        if (flag == "--long") options.longMinutes = std::atof(value);
        // These two flags take no value and leave i alone. Other words, the valued flags above
        // included, reach the last branch, which steps over the value.
        if (flag == "--no-callgrind") options.callgrind = false;
        else if (flag == "--hostile") options.hostile = true;
        else ++i;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "Cannot connect to the X display\n");
        return 1;
    }

    if (options.longMinutes > 0) {
        endurance(display, options);
        XCloseDisplay(display);
        return 0;
    }
    if (options.hostile) {
        hostileStarts(display, options);
        XCloseDisplay(display);
        return 0;
    }

    // Alternating rounds, so that a change in the machine's load falls on all three.
    std::map<std::string, std::vector<double>> fps, startup;
    // A new entry starts at 0, and max keeps it there if statusKb returns -1, so kb prints "not
    // measured".
    std::map<std::string, long> peak;
    const struct {
        const char* name;
        std::string program;
        bool cubes;
    } kinds[] = {{"bare", options.bare, false}, {"quads", options.viewer, false}, {"cubes", options.viewer, true}};
    for (int round = 0; round < options.rounds; ++round) {
        for (const auto& kind : kinds) {
            const RunResult r = measure(display, options, kind.program, kind.cubes, false);
            fps[kind.name].push_back(r.fps);
            startup[kind.name].push_back(r.startupSeconds);
            peak[kind.name] = std::max(peak[kind.name], r.peakKb);
            std::fprintf(stderr, "round %d %-5s %8.1f fps, first frame after %.3f s\n", round + 1,
                         kind.name, r.fps, r.startupSeconds);
        }
    }
    const RunResult quadsAllocs = measure(display, options, options.viewer, false, true);
    const RunResult cubesAllocs = measure(display, options, options.viewer, true, true);
    const RunResult bareAllocs = measure(display, options, options.bare, false, true);
    Instructions quadsIr, cubesIr, bareIr;
    if (options.callgrind) {
        std::fprintf(stderr, "counting instructions under callgrind (slow)...\n");
        quadsIr = countInstructions(display, options, options.viewer, false);
        cubesIr = countInstructions(display, options, options.viewer, true);
        bareIr = countInstructions(display, options, options.bare, false);
    }
    XCloseDisplay(display);

    // A figure that was not taken reads so, never as a zero.
    const auto cell = [](bool measured, double value, const char* format) {
        // The text is formatted either way and dropped when measured is false, so callers pass 0.0
        // then instead of dividing by zero.
        char text[32];
        std::snprintf(text, sizeof text, format, value);
        return std::string(measured ? text : "not measured");
    };
    const auto ir = [&](const Instructions& i, double value) {
        return cell(i.frames > 0, i.frames > 0 ? value / static_cast<double>(i.frames) : 0.0, "%.0f");
    };
    const auto kb = [&](const char* kind) { return cell(peak[kind] > 0, static_cast<double>(peak[kind]), "%.0f"); };
    const double bareFps = median(fps["bare"]);
    const double bareStart = median(startup["bare"]);
    const auto perFrame = [](const Instructions& i, double v) { return i.frames > 0 ? v / i.frames : 0.0; };
    std::printf("\n%-44s %14s %14s %14s\n", "measure (medians of alternating runs)", "viewer quads",
                "viewer cubes", "bare loop");
    std::printf("%-44s %14.1f %14.1f %14.1f\n", "frames per second", median(fps["quads"]),
                median(fps["cubes"]), bareFps);
    std::printf("%-44s %14.3f %14.3f %14s\n", "  ratio to the bare loop", median(fps["quads"]) / bareFps,
                median(fps["cubes"]) / bareFps, "1");
    std::printf("%-44s %14.3f %14.3f %14.3f\n", "start to first presented frame (s)",
                median(startup["quads"]), median(startup["cubes"]), bareStart);
    std::printf("%-44s %14.3f %14.3f %14s\n", "  ratio to the bare loop", median(startup["quads"]) / bareStart,
                median(startup["cubes"]) / bareStart, "1");
    std::printf("%-44s %14.3f %14.3f %14.3f\n", "heap allocations per frame, own code",
                quadsAllocs.ownAllocationsPerFrame, cubesAllocs.ownAllocationsPerFrame,
                bareAllocs.ownAllocationsPerFrame);
    std::printf("%-44s %14.3f %14.3f %14.3f\n", "heap allocations per frame, whole process",
                quadsAllocs.allocationsPerFrame, cubesAllocs.allocationsPerFrame, bareAllocs.allocationsPerFrame);
    std::printf("%-44s %14s %14s %14s\n", "instructions per frame, own code",
                ir(quadsIr, quadsIr.own).c_str(), ir(cubesIr, cubesIr.own).c_str(), ir(bareIr, bareIr.own).c_str());
    std::printf("%-44s %14s %14s %14s\n", "instructions per frame, whole process",
                ir(quadsIr, quadsIr.total).c_str(), ir(cubesIr, cubesIr.total).c_str(),
                ir(bareIr, bareIr.total).c_str());
    const auto share = [&](const Instructions& i) {
        return cell(i.total > 0, i.total > 0 ? 100.0 * i.own / i.total : 0.0, "%.3f%%");
    };
    std::printf("%-44s %14s %14s %14s\n", "  own code's share of a frame", share(quadsIr).c_str(),
                share(cubesIr).c_str(), share(bareIr).c_str());
    // Of the instructions a viewer frame costs beyond a bare one, the part run in the viewer's own
    // binary. With totals of 500000 and 300000 and own counts of 20000 and 1000, the gap is 200000
    // and the share 100 * 19000 / 200000 = 9.5%. A gap of zero or less prints "not measured".
    const auto gapShare = [&](const Instructions& i) {
        const bool measured = i.frames > 0 && bareIr.frames > 0;
        const double gap = measured ? perFrame(i, i.total) - perFrame(bareIr, bareIr.total) : 0.0;
        return cell(measured && gap > 0,
                    gap > 0 ? 100.0 * (perFrame(i, i.own) - perFrame(bareIr, bareIr.own)) / gap : 0.0, "%.3f%%");
    };
    std::printf("%-44s %14s %14s %14s\n", "  own code's share of the gap to the floor",
                gapShare(quadsIr).c_str(), gapShare(cubesIr).c_str(), "-");
    std::printf("%-44s %14s %14s %14s\n", "peak resident memory (KiB)", kb("quads").c_str(),
                kb("cubes").c_str(), kb("bare").c_str());
    const auto memoryRatio = [&](const char* kind) {
        const bool measured = peak[kind] > 0 && peak["bare"] > 0;
        return cell(measured, measured ? static_cast<double>(peak[kind]) / static_cast<double>(peak["bare"]) : 0.0,
                    "%.3f");
    };
    std::printf("%-44s %14s %14s %14s\n", "  ratio to the bare loop", memoryRatio("quads").c_str(),
                memoryRatio("cubes").c_str(), "1");
    return 0;
}
