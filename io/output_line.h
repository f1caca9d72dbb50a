#pragma once

#include <string>

// Writes text and an end of line to standard output and flushes it at once,
// as every line the viewer prints is written: a reader through a pipe sees
// each line as it comes.
void printLine(const std::string& text);
