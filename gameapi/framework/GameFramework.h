#pragma once

// The root object of the game framework: its member things, the start-up
// options, the frame clock and the loop that runs one frame per call.

#include "gameapi/framework/CSList.h"
#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/framework/GameFrameworkOptions.h"
#include "gameapi/framework/GameFrameworkState.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "gameapi/splitview/VirtualSplitScreen.h"

#include <cstdint>

class BaseThing;
class EdClassInterface;
class ImposedState;
class LevelContainer;
class SoundInterface;
struct ThingProcessData;

// One of the four view rectangles of the virtual screen.
struct FrameworkViewRect {
    uint32_t word = 0;
    float centreX = 320.0f;
    float centreY = 224.0f;
    float width = 640.0f;
    float height = 448.0f;
    uint32_t zero = 0;
    // Bit 0 clear, bits 1 and 2 set, bit 3 clear; the second byte is an alpha.
    uint32_t flags = 0x6u | (255u << 8);
};

// The framework's listener list; its nodes are freed when it goes.
struct FrameworkListenerList : CMList<IFrameworkEventListener> {
    FrameworkListenerList() = default;
    FrameworkListenerList(const FrameworkListenerList&) = delete;
    FrameworkListenerList& operator=(const FrameworkListenerList&) = delete;
    ~FrameworkListenerList() { Clear(this); }
};

class GameFramework : public IFrameworkEventListener {
public:
    static constexpr uint32_t kEventMask = 0x1045000;

    GameFramework();
    GameFramework(const GameFramework&) = delete;
    GameFramework& operator=(const GameFramework&) = delete;

    // Virtual operations in slot order (the destructors are slots 0 and 1).
    ~GameFramework() override;
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override;
    virtual int32_t ParseCommandLine();
    virtual void InitOnce();
    virtual void SelectVariant();
    virtual void Shutdown();
    virtual bool RunFrame();
    virtual LevelContainer* CreateSystemContainer();
    virtual LevelContainer* CreateGlobalContainer();
    virtual void AdvanceSceneSlot(int32_t slot);
    virtual SoundInterface* CreateSoundInterface();
    virtual void UpdateSceneSlot(int32_t slot, float time);
    virtual void DrawSceneSlot(int32_t slot, float time);
    virtual uint8_t CanPlayerJoinByte();
    virtual int32_t QueryGameMode();
    virtual int32_t QueryPlayerFlag(int32_t player);
    virtual int32_t IsPlayerPresent(int32_t player);
    virtual int32_t CanPlayerJoin();

    // Stores the arguments, parses the command line, starts up, runs frames
    // until RunFrame returns false, shuts down; returns 0.
    int Run(int argc, char** argv);
    // The one-time start-up before the first frame.
    void Startup();

    // The process pass over the registered things.
    void ProcessThings(ThingProcessData* data);
    // Registers the framework's own things with the container.
    void ScheduleSystemThings(LevelContainer* container)
    {
        LevelContainerManager_RegisterFrameworkThings(&levelContainers, container);
    }

    // Case-insensitive lookup of a whole argument; see the options record.
    int32_t FindArgument(const char* name, int32_t remove);

    // Notices every class object passes through.
    int32_t SendCreateEvent(void* object, int32_t classNumber, const void* parameters, int32_t parameterSize,
                            int32_t objectId, uint32_t flags, int32_t eighth, FrameworkContextRecord* context);
    // The owner (an edge's node, say) rides with the notice: a pointer does
    // not fit the 32-bit destroy parameter.
    int32_t SendDestroyEvent(void* object, int32_t classNumber, int32_t caller, uint32_t destroyFlags,
                             int32_t destroyParam, FrameworkContextRecord* context, void* owner = nullptr);
    // The one way class objects are destroyed.
    void DestroyObject(EdClassInterface* helper, void* object, FrameworkContextRecord* context, int32_t caller,
                       uint32_t destroyFlags, int32_t destroyParam, void* owner = nullptr);

    // Members, in object order.
    FrameworkListenerList listeners;
    LevelContainerManager levelContainers;
    FrameworkViewRect views[4];
    int32_t currentView = 0;
    uint32_t stateWords[2] = {};
    SoundInterface* soundInterface = nullptr;
    FrameworkImpose impose;
    FrameworkLanguageSelect languageSelect;
    FrameworkAPIMenu::APIMenuFlow apiMenuFlow;
    FrameworkSave save;
    uint32_t startRequest[4] = {};
    GameFrameworkOptions options;
    FrameworkFrameState frame;
    uint32_t framesRun = 0;
    int32_t quit = 0;
    int32_t started = 0;
    FrameworkScreenGrabThing screenGrab;
    // The two players' shared screen: built with no split (mode 3) until
    // the game's start-up turns it on.
    VirtualSplitScreen splitScreen;
    int32_t argumentCursor = -1;
    int32_t criticalSection = 0;
    ImposedState* baseImposedState = nullptr;
    void* bootGUIProject = nullptr;
    int32_t frameNesting = 0;
    uint8_t movieEnded = 0;
    // 0 turns the system menu flow's page fades off; the game turns them on.
    uint8_t menuFade = 0;

    // Class interface objects the start-up creates (deleted by Shutdown).
    EdClassInterface* rtlHelper = nullptr;
    EdClassInterface* postEffectHelper = nullptr;
    // How streamed music and the current scene animation share the streams
    // (11, 12 and 13 are the modes the current animation switches between).
    int32_t streamMode = 0;
};

// The global framework (null while none exists).
extern GameFramework* gGameFramework;
// The level container of the thing being updated or drawn (null outside).
extern LevelContainer* gCurrentLevelContainer;
// The render data of the frame being drawn, published for the engine render.
extern ThingRenderData* gCurrentThingRenderData;
// A program's own watch on the frame (a probe, a benchmark): called once a
// frame, right after the engine frame has begun and the pads and the player
// profile have had their frame; null: none.
extern void (*gFrameworkFrameObserver)();

// The game's entry: runs the global framework.
int RunGameFramework(int argc, char** argv);

// The framework's page-imposed query and engine-event relay.
bool Framework_HasPendingItems();
