#pragma once

#include "Pellum/IUnknown.h"
#include "Tevra/Source/DirectPlay/LobbyLaunch.h"
#include "platform/foundation/strings/CString.h"

#include <cstdint>

// The emulation's process-wide state: the class-factory switch, the saved
// settings record, the exit callbacks, the hint word and the two settings
// read at system start.
namespace Tevra {

class TvrSystem {
public:
    TvrSystem();
    virtual ~TvrSystem();
    TvrSystem(const TvrSystem&) = delete;
    TvrSystem& operator=(const TvrSystem&) = delete;

    // The ten class ids, in the order they are registered.
    static const GUID kClassIDs[10];

    // The preference imports of construction, on a given preferences folder
    // path (POSIX); construction uses the user's Preferences folder.
    static void ImportPreferences(const CString& preferencesFolder);

    // The same services under the names the sound and network emulations use.
    static Pellum::IUnknown* CreateInstance(const GUID& id);
    static void AddExitHandler(void (*routine)(void*), void* argument);
    // Nothing sets the configuration flags: false for every mask.
    static bool IsConfigFlagSet(uint32_t mask);
    static uint8_t GetClearSurfacesOnCreate();
    static uint8_t GetPackRefreshRate();
    static bool TestStateFlag(uint32_t mask);
    static void SetStateFlag(uint32_t mask, bool on);
    static void SetLaunchInfo(const TvrLaunchInfo& record);
    static TvrLaunchInfo GetLaunchInfo();
};

// The process's system object, built on first use (after the settings store
// can open, never before main).
TvrSystem& TvrGetSystem();
// Runs and clears the exit callbacks, clears the record and reads the two
// start settings again, as construction does (tests only).
void TvrResetSystemForTesting();

} // namespace Tevra

// The saved-settings record of the system object is the launch record.
using TvrSavedSettings = TvrLaunchInfo;

typedef void (*TvrExitCallback)(void* argument);

bool TvrGetClassFactoryEnabled();
void TvrSetClassFactoryEnabled(bool enabled);
uint8_t TvrGetClearSurfacesOnCreate();
uint8_t TvrGetPackRefreshRate();
// Hint bits: 2 colours already in OpenGL order, 4 positions need no
// reciprocal-W fix-up, 16 colour arrays may be given in BGRA order.
enum : uint32_t {
    kTvrHintColoursInGLOrder = 2,
    kTvrHintNoRHWFixup = 4,
    kTvrHintBGRAColourArrays = 16,
};
bool TvrHintTest(uint32_t bits);
void TvrHintSet(uint32_t bits, bool on);
// The first free of 100 entries; dropped when all are taken.
void TvrRegisterExitCallback(TvrExitCallback function, void* argument);
void TvrSetSavedSettings(const TvrSavedSettings& record);
void TvrGetSavedSettings(TvrSavedSettings* record);
