#pragma once

// The engine, input, scene, particle, sound and system-menu services the
// framework's frame, shutdown and system members call. Each entry starts at
// the service itself; a program may point an entry elsewhere (the tests
// record the calls).

#include <cstdint>

class LevelContainer;
class FrameworkScreenGrabThing;
class FrameworkThing;
struct RYSCENE;

struct FrameworkEngine {
    // The frame.
    float (*updateSystem)(); // returns the raw frame time in seconds
    int32_t (*beginFrame)();
    void (*padUpdate)(void** pads); // stays: it polls the pad devices, which no test has
    void (*playerProfileFrame)();
    void (*sceneUpdate)(RYSCENE* scene, float time);
    void (*setSceneVisible)(RYSCENE* scene, uint8_t visible);
    void (*renderFrame)();
    void (*quitIfRequested)();

    // Shutdown.
    void (*prepareShutdown)();
    void (*hideMainWindow)(); // stays: the main window, which no test has

    // System members. The three pad entries stay: they read and drive the pad devices.
    bool (*padActive)(int32_t pad);
    bool (*padPresent)(int32_t pad);
    void (*padStopRumble)(int32_t pad);
    bool (*saveInProgress)();
    // The screen grab: capture the frame into the target (the secondary
    // target when asked), and draw the captured frame behind the pages.
    void (*captureFrame)(uint32_t target, bool secondary);
    void (*drawScreenGrab)(FrameworkScreenGrabThing* grab);

    // The save core: created and started with the framework's save area and
    // two start parameters; busy until it is ready.
    void (*saveCoreStart)(void* saveArea, int32_t first, int32_t second);
    bool (*saveCoreBusy)();
    void (*sleep)(uint32_t milliseconds); // stays with the clock below

    // The framework thing: the engine time in seconds. Stays: the clock.
    float (*engineSeconds)();

    // The save core as the framework save reads it: the current slot (-1
    // none), its result bits and their clearing, the external save utility,
    // the progress written into the slot's header, and a queued operation
    // (1 create, 2 read, 3 write) of a file with its buffer and size.
    int32_t (*saveCoreCurrentSlot)();
    bool (*saveCoreHasResults)();
    void (*saveCoreClearResults)();
    bool (*saveCoreExternalUtility)();
    void (*saveCoreSetProgress)(float progress);
    bool (*saveCoreQueue)(int32_t operation, void* buffer, int32_t file, int32_t size);
    // Whether the current slot holds data, and its deletion.
    bool (*saveCoreSlotInUse)();
    void (*saveCoreDeleteSlot)();
    // The slot last saved or loaded (-1 none), and the choice of the current slot (-1 none).
    int32_t (*saveCoreLastUsedSlot)();
    void (*saveCoreSetCurrentSlot)(int32_t slot);
    // The program is asked to quit.
    void (*requestQuit)();
    // One save slot as the slot list shows it; false without a save core.
    bool (*saveCoreSlotRecord)(int32_t slot, struct FrameworkSaveSlotRecord* record);
    // What the save-device pages ask: a result bit by number, the slot
    // enumeration and whether it found no used slot, the device queries,
    // the device choice (0 load, 1 save, -1 neither), the external save
    // utility's run, and the player profile's sign-in.
    bool (*saveCoreResult)(uint32_t bit);
    void (*saveCoreEnumerate)();
    bool (*saveCoreNoSlotUsed)();
    bool (*saveCoreDeviceReady)();
    bool (*saveCoreCreateAllowed)();
    bool (*saveCoreDeviceChoiceFailed)();
    void (*saveCoreChooseDevice)(int32_t argument);
    void (*saveCoreRunExternalUtility)();
    bool (*playerSignedIn)();
    // The save core's activity byte, set while the saving page is shown.
    void (*saveCoreSetActive)(uint8_t active);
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

// Every sound object placed in the container goes, each announced as it goes
// (the first imposed page's teardown); nothing without a container.
void Framework_DestroyPlacedSounds(LevelContainer* global);

// The entries as the program starts (every entry the service itself).
FrameworkEngine FrameworkEngine_Defaults();
