#pragma once

#include <string>

// A fresh directory under the system's temporary directory.
std::string makeScratchDir();
void writeFile(const std::string& path, const std::string& contents);
std::string readFile(const std::string& path);
void copyFile(const std::string& from, const std::string& to);
