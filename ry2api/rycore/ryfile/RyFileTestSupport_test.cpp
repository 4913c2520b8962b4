/*
 * Gives engine file tests a scratch data root. Tests write, read and check files there directly on
 * disk, while the engine opens the same files by game path. The constructor publishes the instance
 * in one file-level pointer and the free functions forward through it, so a FileLayerRoot must be
 * alive before they are called.
 */
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include "Pellum/GamePath.h"
#include "host/fs/Volumes.h"
#include "platform/foundation/files/CMacFilePath.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/ryfilehostroot.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rythread_gen.h"

#include <algorithm>

namespace ry::test {
namespace {

std::filesystem::path OnDisk(const std::filesystem::path& root, std::string gamePath)
{
    std::replace(gamePath.begin(), gamePath.end(), '\\', '/');
    return root / gamePath;
}

// Streams first: each closes its own inner file.
void CloseEverything()
{
    // Two passes, because a stream's inner file may sit at a lower handle than the stream itself
    // and a single pass would close it first.
    for (uint32_t i = 1; i < RY_FILE_TABLE_ENTRIES; ++i)
        if (RyFile* file = RyFileFromHandle(i); file && file->m_kind == RY_FILE_KIND_STREAM) RyFileClose(i);
    for (uint32_t i = 1; i < RY_FILE_TABLE_ENTRIES; ++i) RyFileClose(i);
}

FileLayerRoot* g_current;

} // namespace

FileLayerRoot::FileLayerRoot() : root_(temp_.path() / "game")
{
    g_current = this;
    std::filesystem::create_directories(root_);
    std::filesystem::create_directories(temp_.path() / "upd");
    RyMemInit();
    RyThreadInitMain();
    // Handles left open by an earlier test are closed before the root changes under them.
    CloseEverything();
    RyFileUseHostRoot(root_.c_str());
}

FileLayerRoot::~FileLayerRoot()
{
    // Only the published instance withdraws itself, so destroying an older one leaves a newer one
    // in place.
    if (g_current == this) g_current = nullptr;
    CloseEverything();
    RyFileSetRootDir(nullptr);
    CMacFilePath::ResetConfiguration();
    Pellum::FlushGamePathCache();
}

void FileLayerRoot::Write(const std::string& gamePath, const std::string& bytes) const
{
    ry::test::WriteFile(OnDisk(root_, gamePath), bytes);
}

std::string FileLayerRoot::Read(const std::string& gamePath) const
{
    return ry::test::ReadFile(OnDisk(root_, gamePath));
}

bool FileLayerRoot::Has(const std::string& gamePath) const
{
    return std::filesystem::exists(OnDisk(root_, gamePath));
}

void FileLayerRoot::Clear() const
{
    CloseEverything();
    // Only the entries go. The root folder stays, so the next write still has its parent.
    for (const auto& entry : std::filesystem::directory_iterator(root_)) std::filesystem::remove_all(entry.path());
    Pellum::FlushGamePathCache();
}

FileLayerRoot* TestFileRoot() { return g_current; }

void TestFileWrite(const std::string& gamePath, const std::string& bytes)
{
    g_current->Write(gamePath, bytes);
}

std::string TestFileRead(const std::string& gamePath)
{
    return g_current->Read(gamePath);
}

bool TestFileExists(const std::string& gamePath)
{
    return g_current->Has(gamePath);
}

void TestFilesClear()
{
    g_current->Clear();
}

} // namespace ry::test
