#pragma once

// Fixtures shared by the editor class system tests: a registry with the
// built-in types, memory and real files for edit streams.

#include "gameapi/editor/EdClassRegistry.h"
#include "tools/testmain/TestSupport.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ed::test {

// The running registry, freshly set up with the built-in types; freed afterwards.
class RegistryScope {
public:
    RegistryScope();
    ~RegistryScope();
    RegistryScope(const RegistryScope&) = delete;
    RegistryScope& operator=(const RegistryScope&) = delete;
    EdClassRegistry* get() { return &gEdClassRegistry; }
};

// A memory file over a block of the given size (read-write).
class MemoryFile {
public:
    explicit MemoryFile(size_t size);
    explicit MemoryFile(const std::vector<uint8_t>& bytes);
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    uint32_t handle() const { return handle_; }
    // The bytes before the file's current position.
    std::vector<uint8_t> Written() const;

private:
    std::vector<uint8_t> block_;
    uint32_t handle_ = 0;
};

// A data root in a temporary folder on which the engine file layer opens
// real files; every file is closed afterwards.
class DataRoot {
public:
    DataRoot();
    ~DataRoot();
    std::string Read(const std::string& name) const;
    const std::filesystem::path& root() const { return root_; }

private:
    ry::test::TempDir temp_;
    std::filesystem::path root_;
};

// A class's property by name (exact); null when it has none.
EdRef* FindProperty(const EdClassRecord* record, const char* name);
// The names of a class's properties in order.
std::vector<std::string> PropertyNames(const EdClassRecord* record);
// Deletes the property references a class definition made (the registry
// does not own them).
void DeleteProperties(EdClassRecord* record);
// Frees the running registry with every class's properties (the registry's
// own free leaves the properties to their definitions); the helpers let go
// of their records.
void FreeRegistryAndProperties();

// The object after current in a helper's object list (the first for null),
// as a class helper's NextObject walks it.
template <typename List>
void* NextObjectIn(List& objects, void* current)
{
    if (objects.empty())
        return nullptr;
    if (!current)
        return &objects.front();
    for (size_t i = 0; i + 1 < objects.size(); ++i)
        if (&objects[i] == current)
            return &objects[i + 1];
    return nullptr;
}

} // namespace ed::test
