#pragma once

// The options pages' model: the player's pending video and effects choices,
// compared with and written into the engine settings, and the GUI pages'
// adjust, restore and accept steps over the display object's pending mode.

#include <cstdint>

class GUIObject;
struct RyVideoOptions;

// One slot per engine setting, in this order; the effects are their
// effective values (post-processing available, switch on, supported).
struct OptionsSnapshot {
    int32_t aspectRatio;      // 0 4:3, 1 16:9, 2 16:10, 3 from the screen
    int32_t shadows;
    int32_t lightQuality;     // carried unchanged
    int32_t bloom;
    int32_t depthOfField;
    int32_t speedBlur;        // carried unchanged
    int32_t hiresPending;     // takes effect after a restart
    int32_t textureQuality;   // 0 low, else high
    int32_t edgeAA;
    int32_t ambientOcclusion;
    int32_t motionBlur;
    float brightness;         // 0 to 20; the engine takes a tenth of it
};

// The GUI pages' snapshot and the code-driven menus' one.
extern OptionsSnapshot gOptionsPageSnapshot;
extern OptionsSnapshot gOptionsMenuSnapshot;

// Fills every slot from the engine and applies the stored brightness again,
// which undoes a live preview.
void Options_TakeSnapshot(OptionsSnapshot* snapshot);
// 1 when any slot differs from the engine settings.
int32_t Options_SnapshotDiffers(const OptionsSnapshot* snapshot);
// Writes the slots into the engine settings and the settings file.
void Options_ApplySnapshot(const OptionsSnapshot* snapshot);

// The engine defaults, keeping what only a restart or the machine decides,
// taken into the snapshot, and the nearest default display mode made pending.
void Options_RestoreDefaults(OptionsSnapshot* snapshot);
// Tells the player to restart when enhanced graphics will change.
void Options_ImposeRestartWhenNeeded();

// Whether the anti-aliasing level may be stepped on this display.
bool Options_FsaaSteppingAllowed(const RyVideoOptions* video);
// Steps the pending level (direction -1 or 1) over the available levels, or
// with enhanced graphics in use toggles edge anti-aliasing; false when
// nothing may change.
bool Options_FsaaStep(RyVideoOptions* video, OptionsSnapshot* snapshot, int32_t direction);
// Shadows may be switched while no multisampling is pending or the shadow
// method works with it.
bool Options_ShadowsAdjustable(const RyVideoOptions* video);

// Left (13), right (14) or accept (17) on the named entry of a GUI options
// page; true when a value changed. "Restore" applies the defaults.
bool OptionsPage_Adjust(OptionsSnapshot* snapshot, const char* entry, uint32_t code);
// The accept and restore step: with restore the defaults become the
// snapshot and the pending display mode; what differs is applied, and a
// changed display mode leads to the keep-or-revert menu.
void OptionsPage_Leave(int32_t restoreDefaults);

// Each frame: every entry's "Value" and, until the page file already shows
// them, its "Text" label (per page: 0 video, 1 effects; cleared on open).
extern uint8_t gOptionsLabelsWritten[2];
void OptionsPage_WriteTexts(class GUIMenu* menu, bool effects);
// Up (11), down (12) or gained focus (28): "SelectPrompt" over "Restore" and
// "Accept", "AdjustPrompt" over the others.
void OptionsPage_UpdatePrompts(class GUIMenu* menu, uint32_t code);

// The code-driven video (1000) and effects (1001) menus: entering takes the
// menus' snapshot; the update reads left, right, accept and back; the draw
// prints one line per option.
void OptionsMenu_EnterSettings(struct MenuState* state);
void OptionsMenu_UpdateVideo(struct MenuState* state);
void OptionsMenu_UpdateEffects(struct MenuState* state);
void OptionsMenu_DrawVideo(struct MenuState* state);
void OptionsMenu_DrawEffects(struct MenuState* state);
// Their accept and restore step.
void OptionsMenu_Leave(int32_t restoreDefaults);

// The two pages' menu callbacks; both answer 1.
int32_t OnGUIEventVideoMenu(GUIObject* object, uint32_t code, void* data);
int32_t OnGUIEventEffectsMenu(GUIObject* object, uint32_t code, void* data);
void Options_RegisterGUICallbacks();

// The framework events that close the video and effects pages.
constexpr uint32_t kEventVideoPageClosed = 0x4009;
constexpr uint32_t kEventEffectsPageClosed = 0x400A;
