/*
 * Puts the global state the editor class tests run against in place and takes it down again: the
 * class registry, the memory manager and the file layer's root. The constructors do the setup and
 * the destructors undo it, so a fixture has to outlive the records and handles taken from it. The
 * free functions walk a record's property chain, from firstProperty along next, to search it, list
 * it or delete it.
 */
#include "gameapi/editor/EdTestSupport_test.h"

#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdRef.h"

#include "Pellum/GamePath.h"
#include "host/fs/Volumes.h"
#include "platform/foundation/files/CMacFilePath.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/ryfiledevice.h"
#include "ry2api/rycore/ryfile/ryfilehostroot.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rythread_gen.h"

#include <cstring>

namespace ed::test {

RegistryScope::RegistryScope()
{
    RyMemInit();
    EdClassRegistry_Free(&gEdClassRegistry);
    EdClassRegistry_Init(&gEdClassRegistry, 256, 32, 32, 16, 16);
    EdClassRegistry_AddBuiltinTypes(&gEdClassRegistry);
}

RegistryScope::~RegistryScope() { EdClassRegistry_Free(&gEdClassRegistry); }

EdRef* FindProperty(const EdClassRecord* record, const char* name)
{
    for (EdRef* ref = record ? record->firstProperty : nullptr; ref; ref = ref->next)
        if (std::strcmp(ref->name, name) == 0)
            return ref;
    return nullptr;
}

std::vector<std::string> PropertyNames(const EdClassRecord* record)
{
    std::vector<std::string> names;
    for (EdRef* ref = record ? record->firstProperty : nullptr; ref; ref = ref->next)
        names.push_back(ref->name);
    return names;
}

void DeleteProperties(EdClassRecord* record)
{
    for (EdRef* ref = record ? record->firstProperty : nullptr; ref;) {
        // next is read before the delete, as the node that holds it is gone afterwards.
        EdRef* next = ref->next;
        delete ref;
        ref = next;
    }
    // With both ends null and the count at zero, a second call on this record finds an empty
    // chain.
    if (record) {
        record->firstProperty = record->lastProperty = nullptr;
        record->propertyCount = 0;
    }
}

void FreeRegistryAndProperties()
{
    // This pass has to come before the registry is freed, because the records that lead to the
    // properties are reached through it.
    for (int32_t i = 0; i < gEdClassRegistry.classCount; ++i) {
        EdClassRecord* record = EdClassRegistry_GetClass(&gEdClassRegistry, i);
        DeleteProperties(record);
        // A helper outlives the registry: it must not keep a record of the freed table.
        if (record && record->helper && record->helper->classRecord == record)
            record->helper->classRecord = nullptr;
    }
    EdClassRegistry_Free(&gEdClassRegistry);
}

MemoryFile::MemoryFile(size_t size) : block_(size, 0)
{
    RyMemInit();
    handle_ = RyFileMemOpen(block_.data(), static_cast<uint32_t>(block_.size()), 1);
}

MemoryFile::MemoryFile(const std::vector<uint8_t>& bytes) : block_(bytes)
{
    RyMemInit();
    // data() of an empty vector may be null; reserving one byte gives it an address while the size
    // passed on stays 0.
    if (block_.empty())
        block_.reserve(1);
    handle_ = RyFileMemOpen(block_.data(), static_cast<uint32_t>(block_.size()), 0);
}

MemoryFile::~MemoryFile()
{
    if (handle_)
        RyFileClose(handle_);
}

std::vector<uint8_t> MemoryFile::Written() const
{
    const int64_t position = RyFileGetPos(handle_);
    return std::vector<uint8_t>(block_.begin(), block_.begin() + static_cast<std::ptrdiff_t>(position));
}

DataRoot::DataRoot() : root_(temp_.path() / "game")
{
    std::filesystem::create_directories(root_);
    RyFileUseHostRoot(root_.c_str());
}

DataRoot::~DataRoot()
{
    // Closing by table index also reaches files whose handles the test did not keep.
    for (uint32_t i = 1; i < RY_FILE_TABLE_ENTRIES; ++i)
        RyFileClose(i);
    RyFileSetRootDir(nullptr);
    CMacFilePath::ResetConfiguration();
    Pellum::FlushGamePathCache();
}

std::string DataRoot::Read(const std::string& name) const { return ry::test::ReadFile(root_ / name); }

} // namespace ed::test
