// The code-driven video and effects menus of the menu stack, over the same
// snapshot model as the GUI options pages.
#include "gameapi/framework/OptionsSnapshot.h"

#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/framework/MenuInput.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/gui/GUIEventData.h"
#include "gameapi/gui/GUIStringTable.h"
#include "gameapi/gui/MenuText.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/rycore/rystringbank.h"
#include "ry2api/rycore/ryvideomodes.h"

namespace {

// OptionsPage_Adjust is handed these codes from both menus. OptionsPage_UpdatePrompts uses offsets
// 0 and 1 of the same base as its step up and step down.
constexpr uint32_t kLeft = kGUIEventInputFirst + 2, kRight = kGUIEventInputFirst + 3,
                   kAccept = kGUIEventInputFirst + 6;

// The stack's input summary as the frame callback sees it.
struct Input {
    bool left, right, accept, back;
};
Input Read(const MenuState* state)
{
    // The braces fill Input in field order, so outputs 10 to 13 must stay in the order left,
    // right, accept, back. A nonzero output counts as pressed.
    return {state->outputs[10] != 0, state->outputs[11] != 0, state->outputs[12] != 0, state->outputs[13] != 0};
}

// These helpers only store a pending sound, so the last one called before it is consumed wins.
void MoveSound() { gMenuInput.pendingSound = gMenuInput.cursorSound; }
void SecondSound() { gMenuInput.pendingSound = gMenuInput.sounds[0]; }
void FourthSound() { gMenuInput.pendingSound = gMenuInput.sounds[2]; }

// Back discards the changes: the pending display settings become the active
// ones again and the snapshot is taken afresh.
void Discard()
{
    RyVideo.currentIndex = RyVideo.appliedIndex;
    RyVideo.pendingVerticalSync = RyVideo.appliedVerticalSync;
    RyVideo.pendingFsaa = RyVideo.appliedFsaa;
    Options_TakeSnapshot(&gOptionsMenuSnapshot);
    // The pop comes last, because it opens the revealed menu again and that menu must find the
    // settings already put back.
    Menu_Pop();
}

// Left as left; right and accept as right.
uint32_t Direction(const Input& in)
{
    // The first set flag wins, so left and right together give kLeft. Zero means there is nothing
    // to adjust.
    return in.left ? kLeft : in.right ? kRight : in.accept ? kAccept : 0;
}

const char* Text(const char* key) { return GUIText_LookupText(key); }
const char* BankText(const char* key)
{
    // A failed lookup gives back the key itself, so the result can go straight into a %s without a
    // null check.
    const char* found = RyStringBankFind(key, nullptr);
    return found ? found : key;
}
const char* OnOff(bool on) { return Text(on ? "PCSTRING_ON" : "PCSTRING_OFF"); }

// With fade at 1 a full entry gets 255 and a dimmed one 64; at 0.5 they get 127 and 32, as the
// fraction is cut off. The fade must stay within 0 to 1 for the product to fit the byte.
uint8_t Alpha(bool full) { return uint8_t((full ? 255.0f : 64.0f) * gMenuInput.fade); }

// The last line: back while nothing would change, else a blinking accept.
void DrawAcceptLine(MenuState* state)
{
    // Both tests are needed: the snapshot holds the options proper, while the pending display
    // choices live in RyVideo. A change in either one turns back into accept.
    const bool same = !Options_SnapshotDiffers(&gOptionsMenuSnapshot) && !RyVideoOptionsChanged(&RyVideo);
    if (same)
        Menu_DrawEntry(state, Text("PCSTRING_BACK"), 255);
    else
        Menu_DrawEntry(state, Text("PCSTRING_ACCEPT"), gFrameworkBlink ? Alpha(true) : 0);
}

} // namespace

// Takes the shared snapshot that both menus then edit, draw and compare. The state argument is not
// used.
void OptionsMenu_EnterSettings(MenuState*)
{
    Options_TakeSnapshot(&gOptionsMenuSnapshot);
}

// Ends either menu in one of three ways. A changed display is applied with the snapshot and menu
// 1002 takes over; no change at all just pops; a change in the other options alone is applied and
// followed by the restart check.
void OptionsMenu_Leave(int32_t restoreDefaults)
{
    OptionsSnapshot* o = &gOptionsMenuSnapshot;
    // The defaults go in before the comparisons, so restoring values that already hold ends as a
    // plain pop.
    if (restoreDefaults)
        Options_RestoreDefaults(o);
    // The display test has to come first: when both kinds of change are pending, the last branch
    // would apply the snapshot but never reach RyDisplayApply.
    if (RyVideoOptionsChanged(&RyVideo)) {
        SecondSound();
        Options_ApplySnapshot(o);
        RyDisplayApply(&RyVideo, 1);
        // Popping before the push lets menu 1002 take this menu's place, so closing it reveals the
        // menu below and not this one.
        Menu_Pop();
        Menu_Push(1002, 0);
    } else if (!Options_SnapshotDiffers(o)) {
        Menu_Pop();
    } else {
        SecondSound();
        Options_ApplySnapshot(o);
        Options_ImposeRestartWhenNeeded();
        Menu_Pop();
    }
}

void OptionsMenu_UpdateVideo(MenuState* state)
{
    if (!state)
        return;
    const Input in = Read(state);
    // Back outranks the other inputs, and the frame must end here because Discard has popped the
    // menu.
    if (in.back) {
        Discard();
        return;
    }
    OptionsSnapshot* o = &gOptionsMenuSnapshot;
    // The item number indexes this table, so its order must match the lines of
    // OptionsMenu_DrawVideo: item 3 is the fourth line, the aspect ratio.
    static const char* const kEntries[] = {"Resolution", "Refresh", "VerticalSync", "Aspect", "TextureQuality"};
    // Read as a signed 16-bit number: a low half of 0xFFFF becomes -1 and matches none of the
    // branches below.
    const int32_t item = int16_t(state->items[1]);
    const uint32_t code = Direction(in);
    if (item >= 0 && item <= 4) {
        if (code) {
            OptionsPage_Adjust(o, kEntries[item], code);
            MoveSound();
        }
    } else if (item == 5) {
        if (code) {
            if (RyIsEnhancedGraphicsAvailable()) {
                // The flip works only while the value is 0 or 1. It changes the snapshot alone;
                // the engine gets it when OptionsMenu_Leave applies the snapshot.
                o->hiresPending = 1 - o->hiresPending;
                MoveSound();
            } else {
                FourthSound();
            }
        }
    } else if (item == 6) {
        // Unlike the rows above, brightness does not react to accept.
        if (in.left || in.right)
            OptionsPage_Adjust(o, "Brightness", in.left ? kLeft : kRight);
    } else if ((item == 7 || item == 8) && in.accept) {
        // Item 7 is the defaults line and passes 1; item 8 is the accept line, which doubles as
        // back when nothing has changed.
        OptionsMenu_Leave(item == 7 ? 1 : 0);
    }
}

void OptionsMenu_UpdateEffects(MenuState* state)
{
    if (!state)
        return;
    const Input in = Read(state);
    if (in.back) {
        Discard();
        return;
    }
    // Same order as the lines of OptionsMenu_DrawEffects, with the defaults at item 5 and accept
    // at item 6.
    static const char* const kEntries[] = {"FSAA", "Shadows", "Bloom", "DepthOfField", "OptionsBlur"};
    const int32_t item = int16_t(state->items[1]);
    const uint32_t code = Direction(in);
    if (item >= 0 && item <= 4) {
        if (code) {
            // The result of the adjustment picks the sound here, whereas the video menu plays the
            // move sound without looking at it.
            if (OptionsPage_Adjust(&gOptionsMenuSnapshot, kEntries[item], code))
                MoveSound();
            else
                FourthSound();
        }
    } else if ((item == 5 || item == 6) && in.accept) {
        OptionsMenu_Leave(item == 5 ? 1 : 0);
    }
}

void OptionsMenu_DrawVideo(MenuState* state)
{
    if (!state)
        return;
    const OptionsSnapshot& o = gOptionsMenuSnapshot;
    const RyVideoOptions& v = RyVideo;
    // An index outside the mode list, or no list, shows as 0 x 0 and 0Hz and reads no mode.
    const bool hasMode = v.modes && v.currentIndex >= 0 && v.currentIndex < v.modeCount;
    const uint32_t width = hasMode ? v.modes[v.currentIndex].Width : 0;
    const uint32_t height = hasMode ? v.modes[v.currentIndex].Height : 0;
    const uint32_t refresh = hasMode ? v.modes[v.currentIndex].RefreshRate : 0;
    char line[256];
    RyStrFormatS(line, sizeof line, "%s: %u x %u", Text("PCSTRING_SCREEN_RES"), width, height);
    Menu_DrawEntry(state, line, 255);
    RyStrFormatS(line, sizeof line, "%s: %uHz", Text("PCSTRING_REFRESHRATE"), refresh);
    Menu_DrawEntry(state, line, 255);
    RyStrFormatS(line, sizeof line, "%s: %s", Text("PCSTRING_VERTICALSYNC"), OnOff(v.pendingVerticalSync != 0));
    Menu_DrawEntry(state, line, 255);
    static const char* const kAspects[] = {"4:3", "16:9", "16:10"};
    const char* aspect = o.aspectRatio >= 0 && o.aspectRatio <= 2 ? kAspects[o.aspectRatio]
                         : o.aspectRatio == 3                     ? Text("PCSTRING_FROMSCREENRES")
                                                                  : "ERROR";
    RyStrFormatS(line, sizeof line, "%s: %s", Text("PCSTRING_ASPECTRATIO"), aspect);
    Menu_DrawEntry(state, line, 255);
    RyStrFormatS(line, sizeof line, "%s: %s", Text("PCSTRING_TEXTUREQUALITY"),
                 Text(o.textureQuality ? "PCSTRING_HIGH" : "PCSTRING_LOW"));
    Menu_DrawEntry(state, line, 255);
    RyStrFormatS(line, sizeof line, "%s: %s", Text("PCSTRING_HIRESASSETS"), OnOff(o.hiresPending != 0));
    // Dimmed by the same test that makes OptionsMenu_UpdateVideo refuse the toggle, so the look
    // and the behaviour agree.
    Menu_DrawEntry(state, line, Alpha(RyIsEnhancedGraphicsAvailable()));
    // Brightness is stored at ten times the figure shown: 15.0 is drawn as 1.5.
    RyStrFormatS(line, sizeof line, "%s: %.1f", BankText("SCREEN_BRIGHTNESS"), double(o.brightness / 10.0f));
    Menu_DrawEntry(state, line, 255);
    Menu_DrawEntry(state, Text("PCSTRING_APPLYDEFAULTS"), 255);
    DrawAcceptLine(state);
}

void OptionsMenu_DrawEffects(MenuState* state)
{
    if (!state)
        return;
    const OptionsSnapshot& o = gOptionsMenuSnapshot;
    const RyVideoOptions& v = RyVideo;
    const RySettings& s = RyEngineSettings;
    char line[256];
    // With useHires set the numbered levels are not shown, and the external setting takes
    // precedence over edge antialiasing.
    if (s.useHires) {
        const char* value = v.pendingFsaa == 6 ? Text("PCSTRING_FSAA_EXTERNAL")
                            : o.edgeAA         ? Text("PCSTRING_EDGEAA")
                                               : Text("PCSTRING_OFF");
        RyStrFormatS(line, sizeof line, "%s: %s", Text("PCSTRING_FSAA"), value);
        Menu_DrawEntry(state, line, Alpha(true));
    } else {
        static const char* const kLevels[] = {"2X", "4X", "8X", "16X"};
        // The range check keeps the index inside the table: 3 shows 8X, while 0 would read before
        // its start and so goes to the other branch.
        if (v.pendingFsaa >= 1 && v.pendingFsaa <= 4)
            RyStrFormatS(line, sizeof line, "%s: %s", Text("PCSTRING_FSAA"), kLevels[v.pendingFsaa - 1]);
        else
            RyStrFormatS(line, sizeof line, "%s",
                         Text(v.pendingFsaa == 6 ? "PCSTRING_FSAA_EXTERNAL" : "PCSTRING_OFF"));
        Menu_DrawEntry(state, line, Alpha(Options_FsaaSteppingAllowed(&v)));
    }
    // Locked shadows read as off whatever the snapshot holds. The stored choice is not touched, so
    // it shows again once the lock is gone.
    const bool shadowsLocked = !Options_ShadowsAdjustable(&v);
    RyStrFormatS(line, sizeof line, "%s: %s", Text("PCSTRING_SHADOWS"),
                 shadowsLocked ? Text("PCSTRING_OFF") : OnOff(o.shadows != 0));
    Menu_DrawEntry(state, line, Alpha(!shadowsLocked));
    RyStrFormatS(line, sizeof line, "%s: %s", Text("PCSTRING_BLOOM"), OnOff(o.bloom != 0));
    Menu_DrawEntry(state, line, Alpha(s.bloomAllowed != 0));
    RyStrFormatS(line, sizeof line, "%s: %s", Text("PCSTRING_DOF"), OnOff(o.depthOfField != 0));
    Menu_DrawEntry(state, line, Alpha(s.dofAllowed != 0));
    RyStrFormatS(line, sizeof line, "%s: %s", BankText("SCREEN_MOTIONBLUR"), BankText(o.motionBlur ? "ON" : "OFF"));
    Menu_DrawEntry(state, line, Alpha(s.motionBlurAllowed != 0));
    Menu_DrawEntry(state, Text("PCSTRING_APPLYDEFAULTS"), 255);
    DrawAcceptLine(state);
}
