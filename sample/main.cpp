// ry_sampledata <folder>: writes the sample data set into the folder.
#include "sample/SampleData.h"

#include <cstdio>
#include <filesystem>
#include <string>

// Exits with 2 for a wrong command line, 1 when the path cannot be resolved or the writing fails,
// and 0 on success.
int main(int argc, char** argv)
{
    if (argc != 2 || !argv[1][0]) {
        std::fprintf(stderr, "usage: ry_sampledata <folder>\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::absolute(argv[1], ec);
    if (ec) {
        std::fprintf(stderr, "ry_sampledata: %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    // A trailing separator leaves an empty file name: "out/" has none, so its parent path, "out",
    // is used.
    folder = folder.lexically_normal();
    if (!folder.has_filename())
        folder = folder.parent_path();
    sample::SampleData_RouteFileLayer(folder);
    std::string error;
    if (!sample::SampleData_Write(folder, &error)) {
        std::fprintf(stderr, "ry_sampledata: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
