/*
 * Gives tests throwaway directories and whole-file reads, writes and copies, in binary mode so
 * that bytes pass through unchanged. A file that cannot be opened throws std::runtime_error naming
 * its path. A copy reads the whole source into memory first, so a missing source throws before the
 * target is touched.
 */
#include "support/scratch_files.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

std::string makeScratchDir()
{
    // A random name, made only if it did not exist yet, so parallel tests
    // never share one.
    namespace fs = std::filesystem;
    std::random_device entropy;
    std::mt19937_64 names((static_cast<std::uint64_t>(entropy()) << 32) ^ entropy());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path dir = fs::temp_directory_path() /
                             ("kestrovalim-test-" + std::to_string(names() % 1000000000000ull));
        std::error_code error;
        // False for a taken name and for a failed creation alike; either draws another name.
        if (fs::create_directory(dir, error)) {
            return dir.generic_string();
        }
    }
    throw std::runtime_error("cannot create a scratch directory under " +
                             fs::temp_directory_path().string());
}

void writeFile(const std::string& path, const std::string& contents)
{
    std::ofstream file(path, std::ios::binary);
    file << contents;
    if (!file) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream contents;
    // Inserting an empty file sets failbit on contents, yet str() still gives an empty string.
    contents << file.rdbuf();
    return contents.str();
}

void copyFile(const std::string& from, const std::string& to)
{
    writeFile(to, readFile(from));
}
