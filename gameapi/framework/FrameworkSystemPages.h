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

// The save-device road (states 14 to 22, 24, 25 and 27 to 30): signing in,
// the device, the slot enumeration, creating data, the external utility,
// confirming a slot, playing without saving, the result and retry pages.
class APIPage_NeedSignIn : public APIMenuPageImplementation {
public:
    int32_t GetTransition() override;
    void HandleGUIEvent(GUIDrawObject* object, uint32_t code, void* record) override;
};

class APIPage_NeedDevice : public APIPage_NeedSignIn {
public:
    void HandleGUIEvent(GUIDrawObject* object, uint32_t code, void* record) override;
};

class APIPage_NeedSlot : public APIMenuPageImplementation, public IFrameworkEventListener {
public:
    APIPage_NeedSlot() : IFrameworkEventListener(0x1040000, 0) {}
    void HandleGUIEvent(GUIDrawObject* object, uint32_t code, void* record) override;
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override;
    uint8_t waiting = 0;
};

class APIPage_DeviceChanged : public APIMenuPageImplementation {
public:
    int32_t GetTransition() override { return 0; }
    void Setup() override;
    void Select(int32_t index) override;
};

class APIPage_SignIn : public APIMenuPageImplementation, public IFrameworkEventListener {
public:
    APIPage_SignIn() : IFrameworkEventListener(0x1040000, 0) {}
    void Setup() override;
    void HandleGUIEvent(GUIDrawObject* object, uint32_t code, void* record) override;
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override;
    uint8_t waiting = 0;
};

class APIPage_MissingRequirement : public APIMenuPageImplementation, public IFrameworkEventListener {
public:
    APIPage_MissingRequirement() : IFrameworkEventListener(0x1000000, 0) {}
    void HandleGUIEvent(GUIDrawObject* object, uint32_t code, void* record) override;
    void Select(int32_t index) override;
    void Back() override;
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override;
    uint8_t waiting = 0;
};

class APIPage_NoSaves : public APIMenuPageImplementation {
public:
    void Setup() override;
    void Select(int32_t index) override;
};

class APIPage_CreateData : public APIMenuPageImplementation {
public:
    void Setup() override;
    void Select(int32_t index) override;
};

class APIPage_ExternalSaveUtility : public APIMenuPageImplementation, public IFrameworkEventListener {
public:
    APIPage_ExternalSaveUtility() : IFrameworkEventListener(0x1001000, 0) {}
    int32_t GetTransition() override { return 0; }
    bool IsBusy() override { return true; }
    void Setup() override;
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override;
};

class APIPage_ConfirmSlot : public APIMenuPageImplementation {
public:
    void Setup() override;
    void HandleGUIEvent(GUIDrawObject* object, uint32_t code, void* record) override;
    void Select(int32_t index) override;
    void Back() override;
    uint8_t confirmingOverwrite = 0;
};

class APIPage_ContinueWithoutSaving : public APIMenuPageImplementation {
public:
    void Setup() override;
    void HandleGUIEvent(GUIDrawObject* object, uint32_t code, void* record) override;
    void Select(int32_t index) override;
};

class APIPage_SerialisingResult : public APIMenuPageImplementation, public IFrameworkEventListener {
public:
    APIPage_SerialisingResult() : IFrameworkEventListener(0x40000, 0) {}
    void Setup() override;
    void HandleGUIEvent(GUIDrawObject* object, uint32_t code, void* record) override;
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override;
    int32_t next = 23;
    APIPageTimer timer;
};

class APIPage_AutosaveWarning : public APIMenuPageImplementation {
public:
    void Setup() override;
    void Select(int32_t index) override;
    void Back() override {}
};

class APIPage_RetrySave : public APIMenuPageImplementation {
public:
    int32_t GetTransition() override { return 0; }
    void Setup() override;
};

class APIPage_ChooseDevice : public APIMenuPageImplementation, public IFrameworkEventListener {
public:
    APIPage_ChooseDevice() : IFrameworkEventListener(0x1000000, 0) {}
    void Setup() override;
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override;
};

// The message page's common set-up: kind, prompts, text, labels and ready.
void FillMessagePage(int32_t kind, int32_t prompts, const char* text, int32_t count = 0,
                     const char* const* labels = nullptr);
// Creates the options sub-page and the pages of the save-device road into
// the flow's table.
void APIMenuFlow_CreateSaveDevicePages(APIMenuFlow* flow);

// The options sub-page (state 7): the video or effects settings page, or the
// controls menu; the pages' close events return the flow to its result.
class APIPage_OptionsSubMenu : public APIMenuPageImplementation, public IFrameworkEventListener {
public:
    APIPage_OptionsSubMenu() : IFrameworkEventListener(0x4000, 0) {}
    void Setup() override;
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override;
};

// The reason the missing-requirement page shows: -1 none, 0 not signed in,
// 1 no usable device.
extern int32_t gAPIMissingReason;
extern const char* const kAPILoadFailureText;

// Creates the built message states' pages and lists the listening ones.
void APIMenuFlow_CreateImplementations(APIMenuFlow* flow);
void APIMenuFlow_DeleteImplementations(APIMenuFlow* flow);
// Plays the save logo on the system page, taking it from its page once.
void APIMenuFlow_ShowSaveLogo(APIMenuFlow* flow);

} // namespace FrameworkAPIMenu
