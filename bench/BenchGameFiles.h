#pragma once

// Game data written for a benchmark into a folder of its own.

#include <filesystem>
#include <fstream>
#include <string>

// Writes the bytes below root at a '\'-separated game path.
inline void Bench_WriteGameFile(const std::filesystem::path& root, const std::string& gamePath, const std::string& bytes)
{
    std::string p = gamePath;
    for (char& c : p)
        if (c == '\\')
            c = '/';
    const std::filesystem::path file = root / p;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}
