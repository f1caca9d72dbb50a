#pragma once

#include <string>

// A file that cannot be read, said in the words the desktop's C++ file
// streams give the failure; the shader program reports them. The desktop's
// words come from its streams themselves (io/stream_failure.cpp); the
// browser's build has no file streams and says the same words
// (web/stream_failure_browser.cpp).

// The failure of a file stream that cannot open path.
std::string openFailureWords(const char* path);
// A stream failure raised with this message.
std::string streamFailureWords(const std::string& message);
