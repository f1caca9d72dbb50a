/*
 * Flushes C's stdout last, so the newline goes out too.
 */
#include "io/output_line.h"

#include <cstdio>

void printLine(const std::string& text)
{
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
