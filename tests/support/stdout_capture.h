#pragma once

#include <string>

// Redirects file descriptor 1, so both printf and std::cout land in the capture.
void beginStdoutCapture();
std::string endStdoutCapture();
