#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/framework/FrameworkImpose.h"

#include "gameapi/framework/FrameworkGlobals.h"
#include "gameapi/framework/FrameworkScreens.h"
#include "gameapi/framework/FrameworkSystemMenus.h"
#include "gameapi/framework/FrameworkWorldDraw.h"
#include "gameapi/framework/MenuInput.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/framework/HalfLifeFactors.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelContainerItem.h"
#include "gameapi/sound/SoundObject.h"
#include "gameapi/memory/MemoryManager.h"
#include "Pellum/CHSyncObject.h"
#include "Pellum/WinUser.h"
#include "platform/foundation/system/Pending.h"
#include "platform/shell/KDBMac.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryrndr_gen.h"
#include "ry2api/ry3d/ryscenerender.h"
#include "ry2api/ry3d/rysceneupdate.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/ryaccessors2.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryframe.h"
#include "ry2api/rycore/ryframeworkwords.h"
#include "ry2api/rycore/ryinput.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/rysavecore.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/rycore/rytimer.h"
#include "ry2api/rycore/ryupdatesystem.h"
#include "ry2api/rycore/ryinithardware.h"
#include "ry2api/rycore/rythread_gen.h"
#include "ry2api/rysound3/rysoundsystem.h"

#include <algorithm>

namespace {

float UpdateSystem()
{
    return RyUpdateSystem();
}

void PadUpdate(void** pads)
{
    (void)pads;
    // The engine's system update polls the devices once a frame and the
    // records hold what it read; polling again before the next latch would
    // mark every device disconnected.
    if (!RyPadPolledThisFrame())
        RyPadUpdate();
}

void QuitIfRequested()
{
    KDBMac::QuitIfRequested();
}

void HideMainWindow()
{
    if (RyStartup.window)
        ShowWindow(RyStartup.window, 0);
}

} // namespace

void FrameworkEngine_PrepareShutdown()
{
    // The background jobs end before the framework takes down its helpers: a
    // level still loading at quit walks the level managers they belong to.
    RyBgProcShutdown();
    RyShutdownPrepare();
}

// Under the sound lock, which also guards the managers' object lists.
void Framework_DestroyPlacedSounds(LevelContainer* global)
{
    SoundHelper* helper = SoundHelper_Get();
    EdClassManager* manager = global ? LevelContainer_GetManager(global, helper->managedSlot) : nullptr;
    if (!manager || !gGameFramework)
        return;
    const EdClassRecord* record = helper->classRecord;
    const int32_t classValue = record && record->registry ? EdClassRegistry_IndexOf(record->registry, record) : -1;
    const int32_t lock = Sound_CriticalSection();
    RyCriticalSectionEnter(lock, 1);
    // The helper finds an unplaced object's manager through the current container.
    LevelContainer* const saved = gCurrentLevelContainer;
    gCurrentLevelContainer = global;
    void* object = manager->NextObject(helper->classRecord, nullptr);
    while (object) {
        void* next = manager->NextObject(helper->classRecord, object);
        gGameFramework->DestroyObject(helper, object, nullptr, classValue, 0, 1);
        object = next;
    }
    gCurrentLevelContainer = saved;
    RyCriticalSectionLeave(lock);
}

namespace {

// The framework's pads 0 to 3 are the engine's first four pad records.
RyPadRecord* FrameworkPad(int32_t pad)
{
    return pad >= 0 && pad < 4 ? &RyPadRecords[pad] : nullptr;
}

bool PadActive(int32_t pad)
{
    const RyPadRecord* r = FrameworkPad(pad);
    return r && (r->flags & RY_PAD_FLAG_ACTIVE);
}

bool PadPresent(int32_t pad)
{
    const RyPadRecord* r = FrameworkPad(pad);
    return r && r->connected;
}

void PadStopRumble(int32_t pad)
{
    RyPadSetRumble(FrameworkPad(pad), 0, 0);
}

void SleepFor(uint32_t milliseconds)
{
    Sleep(milliseconds);
}

float EngineSeconds()
{
    RyTicks ticks;
    RyGetTicks(&ticks);
    return RyTicksToSeconds(&ticks);
}

} // namespace

int32_t FrameworkSaveCore_CurrentSlot()
{
    return RySave.core ? RySave.core->selectedSlot : -1;
}

bool FrameworkSaveCore_HasResults()
{
    return RySave.error.load() != 0;
}

void FrameworkSaveCore_SetProgress(float progress)
{
    if (RySave.core)
        RySave.core->currentSlotValue = progress;
}

bool FrameworkSaveCore_Queue(int32_t operation, void* buffer, int32_t file, int32_t size)
{
    RySaveCore* core = RySave.core;
    if (!core || file < 0)
        return false;
    // File 0 is the slot's one progress file (the game puts its byte count in the size word, which the file set
    // already knows); the owner of file 1 puts the item's index there, so each of its items keeps a file of its own.
    const int32_t item = file == 1 ? size : 0;
    const uint32_t items = file == 1 ? std::min(core->fileSets[1].fileCount, RY_SAVE_MAX_SCANNED_FILES) : 1;
    if (item < 0 || uint32_t(item) >= items)
        return false; // an item the slot's file scan would never find again
    switch (operation) {
    case 1:
        return RySaveRequestPrepare(core, 0, uint32_t(file));
    case 2:
        return RySaveRequestLoad(core, static_cast<uint8_t*>(buffer), uint32_t(file), item);
    case 3:
        return RySaveRequestSave(core, static_cast<const uint8_t*>(buffer), uint32_t(file), item);
    default:
        return false;
    }
}

bool FrameworkSaveCore_SlotInUse()
{
    const RySaveCore* core = RySave.core;
    return core && core->selectedSlot >= 0 && core->selectedSlot < 32 && (core->slotPresent >> core->selectedSlot & 1);
}

void FrameworkSaveCore_DeleteSlot()
{
    if (RySave.core)
        RySaveRequestEraseSlot(RySave.core);
}

void FrameworkSaveCore_ReplaceSlot()
{
    if (RySave.core)
        RySaveRequestReplaceSlot(RySave.core);
}

int32_t FrameworkSaveCore_LastUsedSlot()
{
    return RySave.core ? RySave.core->mostRecentSlot : -1;
}

void FrameworkSaveCore_SetCurrentSlot(int32_t slot)
{
    RySaveCore* core = RySave.core;
    if (!core)
        return;
    core->selectedSlot = slot;
    // The chosen slot's items are looked up, so that what it holds besides
    // the main data (the builder's levels) is known to be there.
    if (slot >= 0)
        core->OnOperationChanged();
    else
        core->filePresent[0] = core->filePresent[1] = 0;
}

bool FrameworkSaveCore_SlotRecord(int32_t slot, FrameworkSaveSlotRecord* record)
{
    const RySaveCore* core = RySave.core;
    if (!core || !record)
        return false;
    *record = FrameworkSaveSlotRecord{};
    if (slot < 0 || slot >= RY_SAVE_SLOTS)
        return true;
    record->inUse = core->slotPresent >> slot & 1;
    record->damaged = RySaveCoreSlotDamaged(core, slot) != 0;
    record->progress = core->slotValues[slot];
    const RySaveDate& date = core->slotDates[slot];
    const uint32_t time[6] = {date.second, date.minute, date.hour, date.day, date.month, date.year};
    for (int32_t i = 0; i < 6; ++i)
        record->time[i] = time[i];
    return true;
}

void FrameworkSaveCore_Enumerate()
{
    if (RySave.core) {
        RySaveRequestScan(RySave.core);
        return;
    }
    // Without a save core there are no slots to look through: the scan is
    // over at once, having found none.
    RySaveEventNotify();
}

bool FrameworkSaveCore_NoSlotUsed()
{
    return !RySave.core || RySaveCoreNoSlotPresent(RySave.core) != 0;
}

void FrameworkSaveCore_ChooseDevice(int32_t argument)
{
    if (RySave.core)
        RySaveRequestCommand8(RySave.core, argument);
}

namespace {

bool SaveCoreExternalUtility()
{
    return false; // no external save utility on this system
}

// This system has one save folder and no device to choose or create.
bool SaveCoreDeviceReady() { return false; }
bool SaveCoreCreateAllowed() { return false; }
bool SaveCoreDeviceChoiceFailed() { return false; }

// The player profile is always signed in here.
bool PlayerSignedIn() { return true; }

constexpr FrameworkEngine kDefaults{
    UpdateSystem, PadUpdate, QuitIfRequested,
    HideMainWindow,
    PadActive,
    PadPresent, PadStopRumble, SleepFor,
    EngineSeconds,
    SaveCoreExternalUtility, PlayerSignedIn, SaveCoreDeviceReady, SaveCoreCreateAllowed,
    SaveCoreDeviceChoiceFailed, RyRequestQuit,
};

} // namespace

// Constant-initialised: the static initialisers of other units may call it.
FrameworkEngine gFrameworkEngine = kDefaults;

FrameworkEngine FrameworkEngine_Defaults()
{
    return kDefaults;
}
