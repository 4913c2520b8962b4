#pragma once

// The controls overlay: one or two players choose the device that drives them, bind actions to keys
// and buttons, set a pad's dead zone or the mouse sensitivity, or reset a device to its default
// bindings, on top of any screen. Opened in assignment mode for a joining pad of unknown layout.
// Changed settings reach the engine's control settings only when the player accepts.

#include <cstdint>

struct RyPadRecord;
struct RyQFnt;

// Row kinds, command codes and flags.
constexpr uint8_t kOverlayRowBinding = 0;
constexpr uint8_t kOverlayRowValue = 2;
constexpr uint8_t kOverlayRowCommand = 4;
constexpr uint8_t kOverlayRowEnd = 255; // a row with this code ends its page
constexpr uint8_t kOverlayDone = 0, kOverlayCancel = 1, kOverlayChooseDevice = 3, kOverlayResetDefaults = 42,
                  kOverlayShareKeyboard = 45;
constexpr uint8_t kOverlayStickKind = 0x07;
constexpr uint8_t kOverlayOptional = 0x08;
constexpr uint8_t kOverlayInactive = 0x10;
constexpr uint8_t kOverlayNotPlayer1 = 0x20;
constexpr uint8_t kOverlayNotPlayer2 = 0x40;
constexpr uint8_t kOverlayNotSelectable = 0x80;

struct ControlsOverlayRow {
    uint8_t type = 0;
    uint8_t action = 0; // the engine control a binding row binds
    uint8_t code = 0;   // a command row's command; else the glyph code shown
    uint8_t flags = 0;
    float highlight = 0.0f;
};

// Colours (0xAABBGGRR) of the focused player, the other player, binding-only mode, warnings and the
// incomplete state.
struct ControlsOverlayColours {
    uint32_t focus = 0xFFFFFFFFu;
    uint32_t other = 0xFF808080u;
    uint32_t bindingOnly = 0xFF80FFFFu;
    uint32_t warning = 0xFF4040FFu;
    uint32_t incomplete = 0xFF40A0FFu;
};

struct ControlsOverlayDefinition {
    RyQFnt* font = nullptr;
    void (*draw)(int32_t, int32_t, float fade) = nullptr;
    ControlsOverlayRow* const* pages = nullptr; // null-terminated; null: the built-in list
    void (*sound)(int32_t code) = nullptr;
    const char* name = nullptr; // handed to the engine's control settings
    const ControlsOverlayColours* colours = nullptr;
    // The two glyph codes the prompts mark keyboard variants with, and their flags.
    char glyphs[2] = {';', '<'};
    uint8_t glyphFlags[2] = {1, 0};
};

struct ControlsOverlayPage {
    int16_t rowCount = 0;
    int16_t currentRow = 0;
    ControlsOverlayRow* rows = nullptr;
};

constexpr int32_t kOverlayLabels = 12;
constexpr int32_t kOverlayLabelText = 240;
constexpr int32_t kOverlayMaxPages = 8;
constexpr int32_t kOverlayPorts = 4;

struct ControlsOverlayLabel {
    char text[kOverlayLabelText] = {};
    float x = 0.0f, y = 0.0f;
    uint32_t colour = 0;
    int32_t alignment = 0;
    uint32_t fontFlags = 0;
    float scaleX = 1.0f, scaleY = 1.0f;
    float maxWidth = 0.0f;
    uint32_t key = 0;
    float fade = 0.0f;
    uint8_t refreshed = 0;
    uint8_t inUse = 0;
};

enum ControlsOverlayState : int32_t { kOverlayClosed, kOverlayOpening, kOverlayOpen, kOverlayClosing, kOverlayCloseRequest };
enum ControlsOverlaySubMode : int32_t { kOverlayBrowse, kOverlayBinding, kOverlayDeviceChoice, kOverlayDeadZone, kOverlaySensitivity };
constexpr uint8_t kOverlayCancelled = 2, kOverlayAccepted = 3;

struct ControlsOverlay {
    uint8_t result = 0;
    int8_t players = 2;
    uint8_t bindingOnly = 0;
    uint8_t open = 0;
    uint8_t initialised = 0;
    float fadeLevel = 0.0f;
    float pulse = 0.0f;
    float fade = 0.0f;
    int32_t state = kOverlayClosed;
    uint16_t pageCount = 0;
    uint16_t currentPage = 0;
    int32_t subMode = kOverlayBrowse;
    int32_t inputWait = 0;
    int32_t inputWaitReload = 3;
    float textScaleX = 1.0f, textScaleY = 1.0f;
    int8_t focus = 0;
    int8_t focusClamped = 0;
    int16_t devices[kOverlayPorts] = {-1, -1, -1, -1};
    int16_t openingDevices[kOverlayPorts] = {-1, -1, -1, -1};
    int16_t lastDevices[kOverlayPorts] = {-1, -1, -1, -1};
    uint32_t fingerprint = 0;
    uint8_t incomplete = 0;
    // Callbacks copied from the caller's definition: each caller chooses its own.
    void (*draw)(int32_t, int32_t, float) = nullptr;
    float deadZones[kOverlayPorts] = {};
    float savedDeadZones[kOverlayPorts] = {};
    float sensitivity = 1.0f;
    float savedSensitivity = 1.0f;
    RyQFnt* font = nullptr;
    ControlsOverlayPage pages[kOverlayMaxPages] = {};
    ControlsOverlayLabel labels[kOverlayLabels] = {};
    float frameTime = 0.0f;
    void (*sound)(int32_t) = nullptr;
    // Not in the draw: the definition's name and colours, the pulse phase, the port to assign.
    const char* name = nullptr;
    ControlsOverlayColours colours;
    float pulsePhase = 0.0f;
    int32_t assignPort = -1;
};
extern ControlsOverlay gControlsOverlay;

// The overlay's input: per port the last word, the output word and the repeat timer.
struct ControlsOverlayInput {
    uint32_t last[kOverlayPorts] = {};
    uint32_t output[kOverlayPorts] = {};
    float repeat[kOverlayPorts] = {};
};
extern ControlsOverlayInput gControlsOverlayInput;

// Prompt texts 1-47 from the game text table (entry 0 for a missing text).
constexpr int32_t kOverlayPromptTexts = 48;
extern const char* gControlsOverlayTexts[kOverlayPromptTexts];

void ControlsOverlay_Init(const ControlsOverlayDefinition* definition, uint8_t** cursor, uint8_t* end);
void ControlsOverlay_Open(int32_t players, int32_t focus, int32_t assignPort, int32_t bindingOnly);
// The open flag while open, 0 closed; on the closing frame the result (2, 3), or 4 for a close request.
int32_t ControlsOverlay_Update(const RyPadRecord* pad0, const RyPadRecord* pad1, float frameTime);
void ControlsOverlay_Draw();
int32_t ControlsOverlay_IsOpen();
float ControlsOverlay_GetFade();
// The device the port had at the last close; -1 for a negative port.
int32_t ControlsOverlay_GetPortDevice(int32_t port);
void ControlsOverlay_ForceClose();
// Asks the overlay to close (state 4): the next update starts the closing fade and returns 4.
void ControlsOverlay_RequestClose();
void ControlsOverlay_QueueLabel(const char* text, float x, float y, int32_t alignment, uint32_t fontFlags,
                                uint32_t flags, float scaleX, float scaleY, uint32_t colour, float brightness,
                                float maxWidth, uint32_t key);
void ControlsOverlay_DrawLabels(float frameTime);
void ControlsOverlay_DrawText(const char* text, float x, float y, int32_t alignment, float scaleX, float scaleY,
                              uint32_t colour, float maxWidth);
// The label key of a text at a position.
uint32_t ControlsOverlay_LabelKey(const char* text, float x, float y);
// Back to the state before initialisation (tests).
void ControlsOverlay_Clear();

// The game's callbacks: the backdrop, the button filter and the sound codes.
void ControlsOverlay_DrawBackdrop(int32_t, int32_t, float fade);
int ControlsOverlay_ButtonFilter(int32_t pad, int32_t button);
void ControlsOverlay_PlaySound(int32_t code);
// The game sound of a sound code, -1 for none.
int32_t ControlsOverlay_SoundId(int32_t code);
