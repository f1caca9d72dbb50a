/*
 * Points descriptor 1 at a scratch file and back again; the two variables hold one capture at a
 * time, so each begin needs its end before the next.
 */
#include "support/stdout_capture.h"

#include <cstdio>
#include <iostream>
#include <stdexcept>

#include <unistd.h>

#include "support/scratch_files.h"

namespace {

int savedStdout = -1;
std::string capturePath;

} // namespace

void beginStdoutCapture()
{
    // Text still buffered belongs to the old output; unflushed, it would land in the capture.
    std::cout.flush();
    std::fflush(stdout);
    capturePath = makeScratchDir() + "/stdout";
    std::FILE* file = std::fopen(capturePath.c_str(), "w");
    if (file == nullptr) {
        throw std::runtime_error("cannot open " + capturePath);
    }
    savedStdout = dup(1);
    dup2(fileno(file), 1);
    std::fclose(file);
}

std::string endStdoutCapture()
{
    std::cout.flush();
    std::fflush(stdout);
    dup2(savedStdout, 1);
    close(savedStdout);
    savedStdout = -1;
    return readFile(capturePath);
}
