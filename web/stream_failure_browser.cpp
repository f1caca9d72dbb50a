// The browser's build has no file streams (they would double the size of
// the site): it says a file's failure in the words the desktop's C++
// library, GNU libstdc++, gives it, so that the page shows the lines the
// desktop prints.
#include "io/stream_failure.h"

std::string openFailureWords(const char* /*path*/)
{
    return "basic_ios::clear: iostream error";
}

std::string streamFailureWords(const std::string& message)
{
    return message + ": iostream error";
}
