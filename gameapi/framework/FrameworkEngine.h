#pragma once

// The engine services the framework's frame, shutdown and system members call
// that answer from a device, the window or the wall clock. Each entry starts
// at the service itself; a program may point an entry elsewhere (the tests
// stand in for the clock and the pads). The frame's begin, scene update,
// shown bytes and render, and the screen grab's draw, are called directly.

#include <cstdint>

class LevelContainer;
class FrameworkScreenGrabThing;
class FrameworkThing;
struct RYSCENE;

struct FrameworkEngine {
    // The frame.
    float (*updateSystem)(); // returns the raw frame time in seconds
    void (*padUpdate)(void** pads); // stays: it polls the pad devices, which no test has
    void (*quitIfRequested)();

    // Shutdown.
    void (*hideMainWindow)(); // stays: the main window, which no test has

    // System members. The three pad entries stay: they read and drive the pad devices.
    bool (*padActive)(int32_t pad);
    bool (*padPresent)(int32_t pad);
    void (*padStopRumble)(int32_t pad);

    // The save core's start waits for it in steps of this sleep. Stays with the clock below.
    void (*sleep)(uint32_t milliseconds);

    // The framework thing: the engine time in seconds. Stays: the clock.
    float (*engineSeconds)();

    // The save device and the player profile as the save-device pages ask
    // them: the external save utility, the player's sign-in, the device's
    // readiness, whether a save may be created on it, and whether the device
    // choice failed. They stay: this system has one save folder and no device
    // or profile to ask, so each answers as the lone folder does, while the
    // pages keep their roads for a device that answers otherwise.
    bool (*saveCoreExternalUtility)();
    bool (*playerSignedIn)();
    bool (*saveCoreDeviceReady)();
    bool (*saveCoreCreateAllowed)();
    bool (*saveCoreDeviceChoiceFailed)();
    // The program is asked to quit. Stays: the request ends the application's
    // loop and is never taken back in the process, so a test records it.
    void (*requestQuit)();
};

// A save slot's state, progress and write time {second, minute, hour, day,
// month, year}.
struct FrameworkSaveSlotRecord {
    uint8_t inUse = 0;
    uint8_t damaged = 0;
    double progress = 0.0;
    uint32_t time[6] = {};
};

extern FrameworkEngine gFrameworkEngine;

// The engine's save core as the framework save and its pages read and drive
// it, each answering as for an empty core while the engine has none: the
// current slot (-1 none) and its choice, the slot last saved or loaded (-1
// none), whether result bits are set, the progress written into the slot's
// header, a queued operation (1 create, 2 read, 3 write) of a file with its
// buffer and size, whether the current slot holds data and its deletion, one
// slot as the slot list shows it (false without a core), the slot
// enumeration and whether it found no used slot, and the device choice (0
// load, 1 save, -1 neither).
int32_t FrameworkSaveCore_CurrentSlot();
void FrameworkSaveCore_SetCurrentSlot(int32_t slot);
int32_t FrameworkSaveCore_LastUsedSlot();
bool FrameworkSaveCore_HasResults();
void FrameworkSaveCore_SetProgress(float progress);
bool FrameworkSaveCore_Queue(int32_t operation, void* buffer, int32_t file, int32_t size);
bool FrameworkSaveCore_SlotInUse();
void FrameworkSaveCore_DeleteSlot();
// The delete before a save over the current slot: the old items go only once
// the new save is written whole.
void FrameworkSaveCore_ReplaceSlot();
bool FrameworkSaveCore_SlotRecord(int32_t slot, struct FrameworkSaveSlotRecord* record);
void FrameworkSaveCore_Enumerate();
bool FrameworkSaveCore_NoSlotUsed();
void FrameworkSaveCore_ChooseDevice(int32_t argument);

// Every sound object placed in the container goes, each announced as it goes
// (the first imposed page's teardown); nothing without a container.
void Framework_DestroyPlacedSounds(LevelContainer* global);

// Getting ready to quit: the background jobs end (the queued ones cancelled,
// the running one waited for), then the streams and the movie stop.
void FrameworkEngine_PrepareShutdown();

// The entries as the program starts (every entry the service itself).
FrameworkEngine FrameworkEngine_Defaults();
