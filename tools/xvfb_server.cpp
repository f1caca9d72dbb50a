#include "tools/xvfb_server.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Ends the server: politely, and at once if it has not gone within seconds.
void endServer(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int waited = 0; waited < 500; ++waited) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            return;
        }
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// One attempt: the server's pid and display number, or an empty number when
// it did not report itself ready within the deadline.
XvfbServer tryStartXvfb(int readySeconds, const std::vector<std::string>& extraArguments)
{
    int fds[2];
    if (pipe(fds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        close(fds[0]);
        // Dies with its starter, and keeps none of its output streams open,
        // so that a crashed test cannot leave its runner waiting.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, 0);
        dup2(devNull, 1);
        dup2(devNull, 2);
        // A sanitizer's preload is for the programs under test, not the server.
        unsetenv("LD_PRELOAD");
        const std::string fd = std::to_string(fds[1]);
        std::vector<std::string> words = {"Xvfb", "-displayfd", fd, "-noreset", "-nolisten", "tcp",
                                          "-screen", "0", "1024x768x24"};
        words.insert(words.end(), extraArguments.begin(), extraArguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(&word[0]);
        argv.push_back(nullptr);
        execvp("Xvfb", argv.data());
        _exit(127);
    }
    close(fds[1]);
    // Xvfb writes the display number once it is ready for clients.
    std::string number;
    char c = 0;
    pollfd ready{fds[0], POLLIN, 0};
    while (poll(&ready, 1, readySeconds * 1000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        endServer(pid);
    }
    return XvfbServer{pid, number.empty() ? "" : ":" + number};
}

} // namespace

XvfbServer startXvfb(const std::vector<std::string>& extraArguments)
{
    // A server that neither starts nor fails is tried again, a few times.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const XvfbServer server = tryStartXvfb(30, extraArguments);
        if (!server.display.empty()) {
            return server;
        }
    }
    throw std::runtime_error("Xvfb did not start: install it with apt-get install xvfb");
}

void stopXvfb(XvfbServer& server)
{
    if (server.pid > 0) {
        endServer(server.pid);
        server.pid = -1;
    }
}

pid_t startOnXvfb(const XvfbServer& server, char** command)
{
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", server.display.c_str(), 1);
        execvp(command[0], command);
        std::perror(command[0]);
        _exit(127);
    }
    return pid;
}
