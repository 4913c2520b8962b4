#pragma once

#include <cstdint>

class EdClassInterface;
class GameFramework;
class IFrameworkEventListener;
class LevelContainerManager;
struct EdClassRegistry;
struct RyFrameState;
struct RyMemHeap;
struct RYCAMERA;

// Runs the framework: stores the argument count and vector, parses the
// command line, starts up, runs frames until RunFrame returns 0, shuts down
// and returns 0. Called once by the game's entry with the global framework.
int GameFramework_Run(GameFramework* framework, int argc, char** argv);

// The framework's one-time start-up, before the first frame: the engine, the
// game arena, the cameras, the global things and every editor class.
void GameFramework_StartUp(GameFramework* framework);

// The start-up's switches (the framework turns physics and the game GUI on;
// a game changes them before it runs the framework).
struct GameFrameworkStartUpSwitches {
    uint8_t physics = 1;
    uint8_t gameGUI = 1;
    uint8_t startUpHook = 0; // the framework-specific start-up step
    uint8_t aiClasses = 0;
    uint8_t charSys = 0;
    int32_t resourceLoaderBudget = 0; // 0: no global resource context
    uint32_t gameArenaSize = 0;       // 0: the options' main memory size
    float frameTime = 1.0f / 30.0f;   // the damping table's first frame time
};
extern GameFrameworkStartUpSwitches gGameFrameworkStartUpSwitches;

// What the start-up leaves behind.
struct GameFrameworkStartUpState {
    RyMemHeap* sfxSampleHeap = nullptr; // "sfx_samples", used by the sound-sample loader
    uint8_t classesRegistered = 0;
    uint8_t frameworkReady = 0;
    uint8_t featureByte = 1; // cleared were the engine to refuse a listed feature; this one refuses none
    uint8_t features[23] = {};
    RYCAMERA* cameras[4] = {}; // the framework's four camera slots
    int32_t fixedRecords[4] = {};
    int32_t orderList[21] = {};
    int32_t orderListCount = 0;
    int32_t orderListPair[2] = {};
    const int32_t* featureList = nullptr; // ended by 23; null: none
};
extern GameFrameworkStartUpState gGameFrameworkStartUpState;

// The services the start-up calls. Each entry starts at the service itself;
// a program may point an entry elsewhere (the tests record the calls).
struct GameFrameworkStartUpServices {
    int32_t (*initHardware)(int32_t code, ...);
    void (*startUpHook)(GameFramework* framework);
};
extern GameFrameworkStartUpServices gGameFrameworkStartUpServices;

// The entries as the program starts.
GameFrameworkStartUpServices GameFrameworkStartUpServices_Defaults();
