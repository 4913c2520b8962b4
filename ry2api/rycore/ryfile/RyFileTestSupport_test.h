#pragma once

// A data root in a temporary folder for tests of the engine file layer: the
// Win32 layer's game paths resolve inside it, the host device is the default
// device with an empty root folder, and every file is closed afterwards.

#include "tools/testmain/TestSupport.h"

#include <filesystem>
#include <string>

namespace ry::test {

class FileLayerRoot {
public:
    FileLayerRoot();
    ~FileLayerRoot();

    const std::filesystem::path& root() const { return root_; }
    // Writes a file below the data root ('\' or '/' separated game path).
    void Write(const std::string& gamePath, const std::string& bytes) const;
    std::string Read(const std::string& gamePath) const;
    bool Has(const std::string& gamePath) const;
    // Closes every engine file and removes everything below the data root.
    void Clear() const;

private:
    TempDir temp_;
    std::filesystem::path root_;
};

// The FileLayerRoot alive now (one at a time), or null.
FileLayerRoot* TestFileRoot();
// The same on the data root of the FileLayerRoot alive now (one at a time).
void TestFileWrite(const std::string& gamePath, const std::string& bytes);
std::string TestFileRead(const std::string& gamePath);
bool TestFileExists(const std::string& gamePath);
void TestFilesClear();

} // namespace ry::test
