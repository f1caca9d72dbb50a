// The browser's lines go to the page straight from the wasm's standard
// output (emscripten hands each to the page's print at its end of line):
// the C library's buffered streams are not in the site. As on the desktop,
// a line ends at the text's first null character.
#include "io/output_line.h"

#include <unistd.h>

void printLine(const std::string& text)
{
    const std::string line = std::string(text.c_str()) + '\n';
    write(STDOUT_FILENO, line.data(), line.size());
}
