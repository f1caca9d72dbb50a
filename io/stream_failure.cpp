#include "io/stream_failure.h"

#include <fstream>

std::string openFailureWords(const char* path)
{
    // The stream's own failure to open the file, in its own words.
    try {
        std::ifstream stream;
        stream.exceptions(std::ifstream::failbit | std::ifstream::badbit);
        stream.open(path);
    } catch (const std::ios_base::failure& failure) {
        return failure.what();
    }
    // It opened after all: it appeared since the first look.
    return streamFailureWords(std::string(path) + ": cannot be opened");
}

std::string streamFailureWords(const std::string& message)
{
    return std::ios_base::failure(message).what();
}
