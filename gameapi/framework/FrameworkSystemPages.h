#pragma once

// The system message pages of the menu flow's message states.

#include "gameapi/framework/FrameworkAPIMenu.h"

#include <cstdint>

namespace FrameworkAPIMenu {

// A timer on the framework's engine seconds.
struct APIPageTimer {
    float start = 0.0f;
    float duration = 0.0f;
    uint8_t active = 0;
    void Start(float seconds);
    bool RunOut() const;
};

// Warnings before the game starts (state 3).
class APIPage_PreStartupSaveWarning : public APIMenuPageImplementation {
public:
    void Setup() override;
    void HandleGUIEvent(GUIDrawObject* object, uint32_t code, void* record) override;
    void Select(int32_t index) override;
    void Back() override {}

    APIPageTimer timer;
    int32_t requested = -1;
};

// The quit confirmation (state 13).
class APIPage_QuitToWindows : public APIMenuPageImplementation {
public:
    void Setup() override;
    void HandleGUIEvent(GUIDrawObject* object, uint32_t code, void* record) override;
    void Select(int32_t index) override;
};

// Saving or loading in progress (state 26): the request goes out after a
// short wait and the page stays up its least time however fast the core is.
class APIPage_Serialising : public APIMenuPageImplementation, public IFrameworkEventListener {
public:
    APIPage_Serialising() : IFrameworkEventListener(0x1040000, 0) {}
    int32_t GetTransition() override;
    bool IsBusy() override { return true; }
    void Setup() override;
    void HandleGUIEvent(GUIDrawObject* object, uint32_t code, void* record) override;
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override;

    int32_t phase = -1;
    APIPageTimer shortTimer;
    APIPageTimer minimumTimer;
    FrameworkSaveFinishedData finished;
};

// Creates the built message states' pages and lists the listening ones.
void APIMenuFlow_CreateImplementations(APIMenuFlow* flow);
void APIMenuFlow_DeleteImplementations(APIMenuFlow* flow);
// Plays the save logo on the system page, taking it from its page once.
void APIMenuFlow_ShowSaveLogo(APIMenuFlow* flow);

} // namespace FrameworkAPIMenu
