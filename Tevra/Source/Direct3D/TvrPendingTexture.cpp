/*
 * Holds one name and one flag byte in file-level storage shared by all callers; the name stays
 * until it is replaced, while taking the flag resets it to 0.
 */
#include "Tevra/Source/Direct3D/TvrPendingTexture.h"

#include <cstring>

namespace Tevra {

namespace {

char g_pendingName[1024];
uint8_t g_pendingFlag = 0;

} // namespace

void TvrSetPendingTextureName(const char* name)
{
    if (!name) {
        g_pendingName[0] = 0;
        return;
    }
    // The last byte is kept for the terminator.
    const size_t length = strnlen(name, sizeof(g_pendingName) - 1);
    std::memcpy(g_pendingName, name, length);
    g_pendingName[length] = 0;
}

const char* TvrGetPendingTextureName()
{
    return g_pendingName[0] ? g_pendingName : nullptr;
}

void TvrSetPendingTextureFlag(uint8_t flag)
{
    g_pendingFlag = flag;
}

uint8_t TvrTakePendingTextureFlag()
{
    const uint8_t flag = g_pendingFlag;
    g_pendingFlag = 0;
    return flag;
}

} // namespace Tevra
