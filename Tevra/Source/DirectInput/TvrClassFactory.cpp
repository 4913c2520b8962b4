/*
 * Turns an interface id into a new emulated object by comparing it with a fixed set of ids. A
 * process-wide flag gates the DirectPlay creators, while DirectSound is tried whenever nothing has
 * been made yet. An unknown id falls through every comparison and gives null.
 */
#include "Tevra/Source/DirectInput/TvrClassFactory.h"

#include "Tevra/Source/DirectPlay/DirectPlayObjects.h"
#include "Tevra/Source/DirectSound/TvrDirectSound.h"

#include <cstring>

namespace {

// A bytewise comparison is enough because a GUID's fields fill its 16 bytes without padding.
bool Same(const GUID& a, const GUID& b)
{
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

// The ids in the order they are compared; all but the last need the system to be ready.
const GUID kDirectPlay = {0x5454E9A0, 0xDB65, 0x11CE, {0x92, 0x1C, 0x00, 0xAA, 0x00, 0x6C, 0x49, 0x72}};
const GUID kDirectPlay4 = {0x0AB1C530, 0x4745, 0x11D1, {0xA7, 0xA1, 0x00, 0x00, 0xF8, 0x03, 0xAB, 0xFC}};
const GUID kDirectPlay4A = {0x0AB1C531, 0x4745, 0x11D1, {0xA7, 0xA1, 0x00, 0x00, 0xF8, 0x03, 0xAB, 0xFC}};
const GUID kDirectPlayLobby = {0xAF465C71, 0x9588, 0x11CF, {0xA0, 0x20, 0x00, 0xAA, 0x00, 0x61, 0x57, 0xAC}};
const GUID kDirectPlayLobby3 = {0x2DB72490, 0x652C, 0x11D1, {0xA7, 0xA8, 0x00, 0x00, 0xF8, 0x03, 0xAB, 0xFC}};
const GUID kDirectPlayLobby3A = {0x2DB72491, 0x652C, 0x11D1, {0xA7, 0xA8, 0x00, 0x00, 0xF8, 0x03, 0xAB, 0xFC}};
const GUID kDirectPlay8Client = {0x5102DACD, 0x241B, 0x11D3, {0xAE, 0xA7, 0x00, 0x60, 0x97, 0xB0, 0x14, 0x11}};
const GUID kDirectPlay8Address = {0x83783300, 0x4063, 0x4C8A, {0x9D, 0xB3, 0x82, 0x83, 0x0A, 0x7F, 0xEB, 0x31}};
const GUID kDirectPlay8Server = {0x5102DACE, 0x241B, 0x11D3, {0xAE, 0xA7, 0x00, 0x60, 0x97, 0xB0, 0x14, 0x11}};

bool g_systemReady = false;

} // namespace

void TvrSetClassFactoryReady(bool ready)
{
    g_systemReady = ready;
}

bool TvrGetClassFactoryReady()
{
    return g_systemReady;
}

void* TvrClassFactory(const GUID* id)
{
    if (!id) return nullptr;
    Pellum::IUnknown* made = nullptr;
    if (g_systemReady) {
        // Ids that share a creator are passed on, so the creator can tell which interface was
        // asked for.
        if (Same(*id, kDirectPlay) || Same(*id, kDirectPlay4) || Same(*id, kDirectPlay4A))
            made = TvrCreateDirectPlay(*id);
        else if (Same(*id, kDirectPlayLobby) || Same(*id, kDirectPlayLobby3) || Same(*id, kDirectPlayLobby3A))
            made = TvrCreateDirectPlayLobby(*id);
        else if (Same(*id, kDirectPlay8Client))
            made = TvrCreateDirectPlay8Client();
        else if (Same(*id, kDirectPlay8Address))
            made = TvrCreateDirectPlay8Address();
        else if (Same(*id, kDirectPlay8Server))
            made = TvrCreateDirectPlay8Server();
    }
    // Outside the ready test, so sound can be created before the system is up.
    if (!made && Same(*id, IID_IDirectSound)) made = new Tevra::ImpDirectSound;
    if (made) made->AddRef();
    // The void pointer is made from a Pellum::IUnknown pointer, so callers must cast back to that
    // type before any other.
    return made;
}
