/*
 * Runs and draws the page on which one or two players choose devices, rebind controls and set a
 * dead zone or sensitivity. Init loads the texts and pages, Open reads the devices' settings into
 * one shared state object, Update steps that object through its opening, open and closing states,
 * and Draw shows it. While it is open, Update passes the focused port's filtered input to the
 * handler of the current sub-mode. FinishClose writes dead zones, sensitivity and mappings back
 * only for an accepted result. Init has to come before Open, which returns at once on an
 * uninitialised overlay.
 */
#include "game/controls/ControlsOverlay.h"

#include "game/hud/KuboapiText.h"
#include "game/basics/GameAngles.h"
#include "game/sound/GameSfx.h"
#include "game/basics/PermBuffer.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/gui/GUITextPrint.h"
#include "ry2api/rycore/ryaccessors.h"
#include "ry2api/rycore/ryctrl.h"
#include "ry2api/rycore/ryinputnames.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/rypadmappings.h"
#include "ry2api/rycore/ryprompt.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryqfonttext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

ControlsOverlay gControlsOverlay;
ControlsOverlayInput gControlsOverlayInput;
// Indexed by row code. Init fills it from entry 1, so entry 0 stays null and Draw tests a pointer
// before printing it.
const char* gControlsOverlayTexts[kOverlayPromptTexts] = {};
// The engine's control settings writer (replaceable so tests can count the writes).
void (*gControlsOverlayStoreSettings)() = RyPadMappingsSave;

namespace {
ControlsOverlay& O() { return gControlsOverlay; }

constexpr uint32_t kCross = 0x40, kCircle = 0x20, kUp = 0x1000, kRight = 0x2000, kDown = 0x4000, kLeft = 0x8000;
constexpr int32_t kKeyEscape = 1;
constexpr float kFirstRepeat = 0.5f, kRepeat = 0.1f;
constexpr float kDeadZoneMin = 16.0f, kDeadZoneMax = 100.0f, kDeadZoneStep = 5.0f;
constexpr float kSensitivityMin = 1.0f, kSensitivityMax = 10.0f;
constexpr uint8_t kLearnBinding = 19, kLearnDevice = 26;
// The prompt texts' ids in the game text table, entries 1-47.
constexpr int32_t kOverlayTextBase = 620;

// The built-in page: the standard controls with the stick directions first, the value row and the
// commands.
ControlsOverlayRow gDefaultRows[] = {
    {kOverlayRowBinding, 0, 7, 1},  {kOverlayRowBinding, 1, 8, 2},
    {kOverlayRowBinding, 2, 9, 3},  {kOverlayRowBinding, 3, 10, 4},
    {kOverlayRowBinding, 8, 11, 0}, {kOverlayRowBinding, 9, 12, 0},
    {kOverlayRowBinding, 10, 13, 0}, {kOverlayRowBinding, 11, 14, 0},
    {kOverlayRowBinding, 12, 15, 0}, {kOverlayRowBinding, 13, 16, 0},
    {kOverlayRowBinding, 14, 17, kOverlayOptional}, {kOverlayRowBinding, 15, 18, kOverlayOptional},
    {kOverlayRowBinding, 19, 19, 0},
    {kOverlayRowValue, 0, 36, 0},
    {kOverlayRowCommand, 0, kOverlayChooseDevice, 0},
    {kOverlayRowCommand, 0, kOverlayResetDefaults, 0},
    {kOverlayRowCommand, 0, kOverlayShareKeyboard, 0},
    {kOverlayRowCommand, 0, kOverlayDone, 0},
    {kOverlayRowCommand, 0, kOverlayCancel, 0},
    {0, 0, kOverlayRowEnd, 0},
};
// The rows are not const because the overlay keeps live state in them: RefreshRows rewrites their
// flags and UpdateHighlights their highlight. The null entry ends the page list.
ControlsOverlayRow* const gDefaultPages[] = {gDefaultRows, nullptr};

void Sound(int32_t code)
{
    if (O().sound)
        O().sound(code);
}

int32_t FocusPort() { return O().focus < 0 ? 0 : O().focus; }
bool KeyboardDevice(int32_t device) { return RyPadIsKeyboard(device) != 0; }
bool ValidDevice(int32_t device) { return device >= 0 && device < RY_PAD_SLOTS; }

// Null when no page has been loaded, which is the state after Init with a null definition or after
// Clear.
ControlsOverlayPage* Page() { return O().pageCount ? &O().pages[O().currentPage] : nullptr; }

uint8_t UnavailableBit(int32_t player) { return player == 0 ? kOverlayNotPlayer1 : kOverlayNotPlayer2; }

// Judged for the focused player, so the answer for the same row can change when the focus moves.
// In binding-only mode just the Done row can be reached.
bool Selectable(const ControlsOverlayRow& row)
{
    if (row.flags & kOverlayNotSelectable)
        return false;
    if (row.flags & UnavailableBit(FocusPort()))
        return false;
    return !O().bindingOnly || row.code == kOverlayDone;
}

// A player without a device has no row to set.
void RefreshRows()
{
    for (int32_t p = 0; p < O().pageCount; ++p) {
        ControlsOverlayPage& page = O().pages[p];
        for (int32_t r = 0; r < page.rowCount; ++r) {
            ControlsOverlayRow& row = page.rows[r];
            // The rows outlive one opening of the overlay, so the bits of the last pass are
            // cleared before new ones are set.
            row.flags &= uint8_t(~(kOverlayNotPlayer1 | kOverlayNotPlayer2));
            // Commands stay reachable without a device; otherwise such a player could neither
            // choose a device nor leave the page.
            if (row.type == kOverlayRowCommand)
                continue;
            for (int32_t player = 0; player < 2; ++player)
                if (player >= O().players || !ValidDevice(O().devices[player]))
                    row.flags |= UnavailableBit(player);
        }
    }
}

// The next (step 1) or previous (-1) selectable row from the current one, wrapping; the current one
// when none other qualifies.
void MoveRow(int32_t step, bool includeCurrent)
{
    ControlsOverlayPage* page = Page();
    if (!page || page->rowCount <= 0)
        return;
    const int32_t n = page->rowCount;
    for (int32_t i = includeCurrent ? 0 : 1; i <= n; ++i) {
        // The second addition of n covers C++'s negative remainders: from row 0 of 19 with step
        // -1, -1 % 19 is -1, and (-1 + 19) % 19 gives row 18. At i == n the index is the current
        // row again, so the search ends after one full turn.
        const int32_t r = ((page->currentRow + step * i) % n + n) % n;
        if (Selectable(page->rows[r])) {
            page->currentRow = int16_t(r);
            return;
        }
    }
}

// Condenses the port mappings, the sensitivity and the dead zones into one number. Open stores it
// and FinishClose compares against it, so a setting left out here would not by itself cause a
// write. The casts drop fractions, which is harmless for values that move in whole steps.
uint32_t Fingerprint()
{
    uint32_t h = RyPadPortMappingsHash();
    h = RyHashCombine(h, uint32_t(O().sensitivity));
    for (float d : O().deadZones)
        h = RyHashCombine(h, uint32_t(d));
    return h;
}

// Every required binding row of every player with a device has a key; the first missing one sets the
// incomplete flag. True when none is missing.
bool ValidateBindings()
{
    for (int32_t p = 0; p < O().players && p < 2; ++p) {
        // The port must have had a device at opening too. A port that merely shows its remembered
        // device from lastDevices is not checked.
        if (!ValidDevice(O().devices[p]) || !ValidDevice(O().openingDevices[p]))
            continue;
        for (int32_t g = 0; g < O().pageCount; ++g) {
            const ControlsOverlayPage& page = O().pages[g];
            for (int32_t r = 0; r < page.rowCount; ++r) {
                const ControlsOverlayRow& row = page.rows[r];
                if (row.type != kOverlayRowBinding || (row.flags & (UnavailableBit(p) | kOverlayOptional)))
                    continue;
                if (!RyCtrlIsActionBound(nullptr, row.action, 1, p)) {
                    // This function only ever sets the flag. Open resets it, and Accept clears it
                    // once Done has passed the check, so the warning can outlast the rebinding
                    // that cured it.
                    O().incomplete = 1;
                    return false;
                }
            }
        }
    }
    return true;
}

// Empties both the latched and the current learn state, so that an earlier press is not taken as
// the answer to a new prompt.
void ClearLearnedInput()
{
    if (!RyPadContext)
        return;
    std::memset(RyPadContext->learnLatched, 0, sizeof RyPadContext->learnLatched);
    std::memset(RyPadContext->learnCurrent, 0, sizeof RyPadContext->learnCurrent);
}

// Starts the pause in which Update ignores input until the buttons have been up for
// inputWaitReload updates in a row.
void Wait() { O().inputWait = O().inputWaitReload; }

// Dead zones are held per port, but there is one sensitivity for the whole overlay: with two
// keyboards, the one read last sets it.
void TakeDeviceSettings(int32_t port, int32_t device)
{
    O().deadZones[port] = float(RyPadGetDeadZone(device));
    if (KeyboardDevice(device))
        O().sensitivity = float(RyPadGetMouseSensitivity(device));
}

// The word a port's pad drives the overlay with: held buttons and the left stick pushed far, repeated
// after 0.5 s and then every 0.1 s while it stays the same.
uint32_t InputWord(int32_t port, const RyPadRecord* pad, float dt)
{
    ControlsOverlayInput& in = gControlsOverlayInput;
    uint32_t word = 0;
    if (pad) {
        word = pad->buttons;
        // Stick bytes run from 0 to 255, with small y meaning up. Values from 32 to 224 count as
        // centred, so a slight push does not move the page.
        const uint8_t x = pad->sticks[0], y = pad->sticks[1];
        if (y > 224)
            word |= kDown;
        if (y < 32)
            word |= kUp;
        if (x > 224)
            word |= kRight;
        if (x < 32)
            word |= kLeft;
    }
    in.output[port] = 0;
    // The whole word is compared, so pressing one more button while a direction is held counts as
    // a new word: it is passed on at once and the delay starts again. Releasing everything gives
    // 0, which also resets the delay.
    if (word && word == in.last[port]) {
        in.repeat[port] -= dt;
        if (in.repeat[port] <= 0.0f) {
            in.output[port] = word;
            // Adding to the timer instead of setting it keeps the overshoot: at -0.02 the next
            // repeat is due after 0.08 s, so the rate does not drift with the frame time.
            in.repeat[port] += kRepeat;
        }
    } else {
        in.output[port] = word;
        in.last[port] = word;
        in.repeat[port] = kFirstRepeat;
    }
    return in.output[port];
}

// Only records the outcome and changes the state. The work is left to FinishClose, which Update
// calls when the fade has run out.
void StartClosing(uint8_t result)
{
    O().result = result;
    O().state = kOverlayClosing;
}

// Acts on the confirmed row. Binding and value rows switch to a sub-mode that takes over the
// following updates, while commands act at once or, like the device choice, open a sub-mode of
// their own.
void Accept(ControlsOverlayRow& row)
{
    const int32_t port = FocusPort();
    const int32_t device = O().devices[port];
    const bool refused = (row.flags & kOverlayInactive) || (row.flags & UnavailableBit(port));
    switch (row.type) {
    case kOverlayRowBinding:
        if (refused) {
            Sound(6);
            return;
        }
        Sound(2);
        // The press that confirmed this row must not become the new binding. The learn state is
        // emptied, and the wait keeps Update from reaching Binding until the buttons are up.
        ClearLearnedInput();
        Wait();
        O().subMode = kOverlayBinding;
        return;
    case kOverlayRowValue:
        if (refused) {
            Sound(6);
            return;
        }
        Sound(2);
        if (KeyboardDevice(device)) {
            // Kept so that Adjust can put the old value back when the player backs out.
            O().savedSensitivity = O().sensitivity;
            O().subMode = kOverlaySensitivity;
        } else {
            O().savedDeadZones[port] = O().deadZones[port];
            O().subMode = kOverlayDeadZone;
        }
        return;
    case kOverlayRowCommand: break;
    default: return;
    }
    Sound(2);
    switch (row.code) {
    case kOverlayDone:
        // A port without a device has nothing to validate, so Done closes straight away. With a
        // device, a required control without a key refuses the close and leaves the incomplete
        // flag set.
        if (!ValidDevice(device)) {
            Sound(1);
            StartClosing(kOverlayAccepted);
            return;
        }
        if (!ValidateBindings()) {
            Sound(6);
            return;
        }
        O().incomplete = 0;
        StartClosing(kOverlayAccepted);
        Sound(1);
        return;
    case kOverlayCancel:
        Sound(0);
        StartClosing(kOverlayCancelled);
        return;
    case kOverlayChooseDevice:
        ClearLearnedInput();
        O().subMode = kOverlayDeviceChoice;
        return;
    case kOverlayResetDefaults: {
        if (!RyPadContext || !ValidDevice(device))
            return;
        // The description for this port is tried first and then the other port's, since port ^ 1
        // swaps 0 and 1. Without either, the mapping stays as it is.
        const RyPadControllerDescription* d = RyPadFindDescription(RyPadContext, 2, device, port);
        if (!d)
            d = RyPadFindDescription(RyPadContext, 2, device, port ^ 1);
        if (!d)
            return;
        RyPadBuildMapping(RyPadContext, d, device, 1, port);
        // Read back after the rebuild, so the overlay shows the device's value and not an earlier
        // edit.
        O().deadZones[port] = float(RyPadGetDeadZone(device));
        return;
    }
    case kOverlayShareKeyboard: {
        // Passes the mouse to the next port with a keyboard. The port that gives it up goes from
        // device 10 or 12 to the odd number above, and the one that takes it goes from an odd
        // number to the even one below. With port 0 on 10 and port 1 on 13, the result is 11 and
        // 12, with port 1 as owner.
        const int32_t active = RyPadGetMouseOwnerPort();
        if (active >= 0 && active < kOverlayPorts && (O().devices[active] == 10 || O().devices[active] == 12))
            ++O().devices[active];
        for (int32_t i = 1; i <= O().players; ++i) {
            // With no owner the sum starts at -1 + 1, so port 0 is tried first. With port 1 as
            // owner of two, (1 + 1) % 2 also gives port 0.
            const int32_t p = ((active < 0 ? -1 : active) + i) % O().players;
            if (p == active || !KeyboardDevice(O().devices[p]))
                continue;
            if (O().devices[p] & 1)
                --O().devices[p];
            RyPadSetMouseOwnerPort(p);
            return;
        }
        // No other port has a keyboard, so the mouse is left without an owner; the next use of the
        // command then starts from port 0.
        RyPadSetMouseOwnerPort(-1);
        return;
    }
    default: return;
    }
}

// Tests focus changes first, then row moves, back and confirm, and handles one of them per update.
// A direction arriving together with a confirm therefore wins.
void Browse(uint32_t word, bool back)
{
    ControlsOverlayPage* page = Page();
    if (!O().bindingOnly && (word & (kRight | kLeft))) {
        const int32_t n = O().players > 0 ? O().players : 1;
        // Wraps among the players: with two, left from port 0 gives (-1 + 2) % 2 = 1. With one
        // player the focus stays at 0.
        O().focus = int8_t(((O().focus + ((word & kRight) ? 1 : -1)) % n + n) % n);
        O().focusClamped = O().focus < 0 ? 0 : O().focus;
        Sound(3);
        RefreshRows();
        // The new player may not be able to use the current row. Starting with the current row
        // keeps it when it still qualifies and otherwise moves down to the next that does.
        MoveRow(1, true);
        return;
    }
    if (word & (kDown | kUp)) {
        MoveRow((word & kDown) ? 1 : -1, false);
        Sound(3);
        return;
    }
    if (back) {
        Sound(0);
        StartClosing(kOverlayCancelled);
        return;
    }
    if ((word & kCross) && page && page->rowCount > 0)
        Accept(page->rows[page->currentRow]);
}

// Any two keyboard devices match, because a learned key may be reported under a different keyboard
// number from the one the port holds.
bool SameKeyboard(int32_t a, int32_t b) { return a == b || (KeyboardDevice(a) && KeyboardDevice(b)); }

void Binding(bool back)
{
    if (back) {
        Sound(0);
        O().subMode = kOverlayBrowse;
        return;
    }
    uint8_t kind = 0;
    int16_t index = 0;
    const int32_t got = RyPadFindLearnedInput(0, kLearnBinding, &kind, &index, 0);
    const int32_t port = FocusPort();
    const int32_t device = O().devices[port];
    // Nothing learned yet, or the input came from a pad that is not this port's. The sub-mode
    // stays active and looks again at the next update.
    if (got < 0 || !SameKeyboard(got, device))
        return;
    ControlsOverlayPage* page = Page();
    const ControlsOverlayRow& row = page->rows[page->currentRow];
    if (RyPadContext && RyPadKeyInUse(RyPadContext, port, O().players, kind, index)) {
        RyPadContextBindControl(RyPadContext, row.action, device, kind, index, 1, 1, port, 0);
        RyPadMappingConflicts(RyPadContext, port, O().players);
    }
    // The key just bound may also be one that drives the page, so the learn state is cleared and a
    // release awaited before Browse sees input again.
    ClearLearnedInput();
    O().subMode = kOverlayBrowse;
    Wait();
    ValidateBindings();
}

void DeviceChoice(bool back)
{
    if (back) {
        O().subMode = kOverlayBrowse;
        return;
    }
    const int32_t got = RyPadFindLearnedInput(0, kLearnDevice, nullptr, nullptr, 0);
    if (got < 0)
        return;
    const int32_t port = FocusPort();
    // Picking the port's own device again is allowed and reloads its settings. A device held by
    // another player is refused, which keeps two ports from sharing one through this choice.
    if (got != O().devices[port])
        for (int32_t p = 0; p < O().players; ++p)
            if (p != port && O().devices[p] == got) {
                Sound(6);
                return;
            }
    Sound(2);
    O().devices[port] = int16_t(got);
    // Open makes the same call with 1 for each device it finds, and FinishClose passes 0 when it
    // stores an accepted result. The settings are taken next, so that page and device agree.
    RyInputCopyMapping(got, 1, port);
    TakeDeviceSettings(port, got);
    ClearLearnedInput();
    O().subMode = kOverlayBrowse;
    ValidateBindings();
    // A port that had no device until now gets its binding and value rows back here.
    RefreshRows();
}

// Steps a value between its limits: sound 6 at a limit, else the step sound.
void Adjust(float* value, float saved, float step, float low, float high, int32_t stepSound, uint32_t word, bool back)
{
    // The last step is cut short at the limit. Dead zones go from 16 in fives to 96 and then to
    // 100, where a further press only gives sound 6; downwards they pass 95 and 20 before stopping
    // at 16. Directions are tested before back and confirm.
    if (word & (kUp | kRight)) {
        if (*value >= high) {
            Sound(6);
        } else {
            *value = std::min(*value + step, high);
            Sound(stepSound);
        }
    } else if (word & (kDown | kLeft)) {
        if (*value <= low) {
            Sound(6);
        } else {
            *value = std::max(*value - step, low);
            Sound(stepSound);
        }
    } else if (back) {
        *value = saved;
        O().subMode = kOverlayBrowse;
    } else if (word & kCross) {
        Sound(1);
        O().subMode = kOverlayBrowse;
    }
}

// Ends the closing fade. The state is reset for every result, and settings are written and devices
// assigned only for an accepted one.
void FinishClose()
{
    ControlsOverlay& o = O();
    RyInputSetMode(0);
    o.fade = 0.0f;
    o.fadeLevel = 0.0f;
    o.state = kOverlayClosed;
    o.open = 0;
    // Done before the result is tested, so lastDevices follows the page's devices after a
    // cancelled close too. Open falls back on it for a port without a device.
    std::copy(std::begin(o.devices), std::end(o.devices), std::begin(o.lastDevices));
    if (o.result != kOverlayAccepted)
        return;
    // Unchanged settings skip the whole write, including the call that stores them. The comparison
    // comes before the loop, which itself changes what the engine holds.
    if (Fingerprint() != o.fingerprint) {
        for (int32_t p = 0; p < kOverlayPorts; ++p) {
            const int32_t d = o.devices[p];
            if (!ValidDevice(d))
                continue;
            RyPadSetDeadZone(d, uint8_t(o.deadZones[p]));
            if (KeyboardDevice(d))
                RyPadSetMouseSensitivity(d, uint8_t(o.sensitivity));
            RyInputCopyMapping(d, 0, p);
        }
        if (gControlsOverlayStoreSettings)
            gControlsOverlayStoreSettings();
    }
    // Outside the fingerprint test, so the assignment does not depend on a changed setting. Ports
    // that had no device at opening are left alone.
    for (int32_t p = 0; p < kOverlayPorts; ++p)
        if (ValidDevice(o.openingDevices[p]))
            RyPadAssign(p, o.devices[p]);
}

void UpdateHighlights(float dt)
{
    ControlsOverlayPage* page = Page();
    if (!page)
        return;
    for (int32_t r = 0; r < page->rowCount; ++r) {
        float& h = page->rows[r].highlight;
        // Moves at 8 per second, so a row lights up or fades out fully in an eighth of a second,
        // and the limits hold it between 0 and 1.
        h = r == page->currentRow ? std::min(h + 8.0f * dt, 1.0f) : std::max(h - 8.0f * dt, 0.0f);
    }
}
} // namespace

void ControlsOverlay_Init(const ControlsOverlayDefinition* definition, uint8_t** cursor, uint8_t* end)
{
    (void)cursor;
    (void)end;
    // Entry i comes from text id 620 + i - 1, so entry 1 is id 620 and the value row's code 36 is
    // id 655. A missing or empty text falls back to text 0.
    for (int32_t i = 1; i < kOverlayPromptTexts; ++i) {
        const char* text = GameText_Get(kOverlayTextBase + i - 1);
        gControlsOverlayTexts[i] = text && *text ? text : GameText_Get(0);
    }
    ControlsOverlay& o = O();
    // Forgets everything, including remembered devices. With a null definition the overlay stays
    // uninitialised, although the texts are loaded.
    o = ControlsOverlay{};
    if (!definition)
        return;
    o.draw = definition->draw;
    o.sound = definition->sound;
    o.font = definition->font;
    o.name = definition->name;
    if (definition->colours)
        o.colours = *definition->colours;
    ControlsOverlayRow* const* pages = definition->pages ? definition->pages : gDefaultPages;
    for (int32_t p = 0; pages[p] && p < kOverlayMaxPages; ++p) {
        ControlsOverlayPage& page = o.pages[p];
        // The page points at the caller's rows and does not copy them, so they must be writable
        // and live as long as the overlay uses them.
        page.rows = pages[p];
        page.currentRow = 0;
        int16_t n = 0;
        // Rows are counted up to the one whose code is kOverlayRowEnd; each list has to end with
        // it.
        while (page.rows[n].code != kOverlayRowEnd)
            page.rows[n++].highlight = 0.0f;
        page.rowCount = n;
        o.pageCount = uint16_t(p + 1);
    }
    o.initialised = 1;
}

void ControlsOverlay_Open(int32_t players, int32_t focus, int32_t assignPort, int32_t bindingOnly)
{
    ControlsOverlay& o = O();
    // A call while the overlay is open or still fading changes nothing.
    if (!o.initialised || o.state != kOverlayClosed || o.open)
        return;
    if (players <= 0)
        players = 2;
    if (focus < 0)
        focus = RyPadGetCurrentPort();
    // In binding-only mode a second player is added when port 1 has a remembered device.
    if (bindingOnly && players == 1 && ValidDevice(o.lastDevices[1]))
        players = 2;
    o.players = int8_t(std::min(players, 2));
    // The focus has to name a player on the page: with one player, a request for port 1 becomes
    // port 0.
    o.focus = int8_t(std::clamp(focus, 0, o.players - 1));
    o.focusClamped = o.focus;
    o.bindingOnly = bindingOnly ? 1 : 0;
    o.assignPort = assignPort;
    o.open = 1;
    o.state = kOverlayOpening;
    o.subMode = kOverlayBrowse;
    o.result = 0;
    o.fade = o.fadeLevel = 0.0f;
    o.incomplete = 0;
    // All ports start without a device, so ports beyond the player count are skipped by the
    // validity tests later on.
    std::fill(std::begin(o.devices), std::end(o.devices), int16_t(-1));
    std::fill(std::begin(o.openingDevices), std::end(o.openingDevices), int16_t(-1));
    for (int32_t p = 0; p < o.players; ++p) {
        const int32_t device = RyPadGetSlot(uint32_t(p), 0);
        o.openingDevices[p] = int16_t(ValidDevice(device) ? device : -1);
        if (ValidDevice(device)) {
            o.devices[p] = int16_t(device);
            RyInputCopyMapping(device, 1, p);
            TakeDeviceSettings(p, device);
        } else {
            o.devices[p] = o.lastDevices[p];
        }
    }
    // Taken after the settings of each device have been read, so that it stands for the untouched
    // page.
    o.fingerprint = Fingerprint();
    RefreshRows();
    if (ControlsOverlayPage* page = Page()) {
        // The first row may be closed to this player, for example without a device, so MoveRow
        // looks for the first usable row from there.
        page->currentRow = 0;
        MoveRow(1, true);
    }
    for (ControlsOverlayLabel& l : o.labels)
        l = ControlsOverlayLabel{};
    gControlsOverlayInput = ControlsOverlayInput{};
    RyInputSetMode(1);
    ValidateBindings();
    Wait();
}

// Returns 0 while closed, the open flag while running, 4 once for a requested close, and the
// result on the update that ends the closing fade.
int32_t ControlsOverlay_Update(const RyPadRecord* pad0, const RyPadRecord* pad1, float frameTime)
{
    ControlsOverlay& o = O();
    if (!o.open)
        return 0;
    o.frameTime = frameTime;
    // The phase is a 16-bit angle that advances about one turn per second. The remainder keeps it
    // below 65536, and the next line maps the sine from -1..1 to 0..1.
    o.pulsePhase = std::fmod(o.pulsePhase + 65535.0f * frameTime, 65536.0f);
    o.pulse = 0.5f * (Angle_Sin16(uint32_t(o.pulsePhase)) + 1.0f);
    UpdateHighlights(frameTime);
    switch (o.state) {
    case kOverlayOpening:
        o.fade += frameTime;
        if (o.fade >= 1.0f) {
            o.fade = 1.0f;
            o.state = kOverlayOpen;
        }
        o.fadeLevel = o.fade;
        return o.open;
    case kOverlayClosing:
        o.fade -= frameTime;
        o.fadeLevel = std::max(o.fade, 0.0f);
        // The fade has to drop below zero, so an exact 0 lasts one more update. Closing starts
        // from the current fade, which makes leaving during the opening shorter.
        if (o.fade >= 0.0f)
            return o.open;
        FinishClose();
        return o.result;
    case kOverlayCloseRequest: o.state = kOverlayClosing; return 4;
    case kOverlayOpen: break;
    default: return o.open;
    }
    const RyPadRecord* pads[2] = {pad0, pad1};
    uint32_t words[2] = {};
    // Runs before the wait test so that the repeat state keeps up during the pause. A stick held
    // through it then counts as held and not as a new push. Ports beyond the player count give 0.
    for (int32_t p = 0; p < 2; ++p)
        words[p] = p < o.players ? InputWord(p, pads[p], frameTime) : 0;
    if (o.inputWait > 0) {
        const bool held = (pad0 && pad0->buttons) || (pad1 && pad1->buttons);
        // Any held button on either pad restarts the count. With a reload of 3, input returns
        // after three updates in a row without buttons; the sticks are not looked at.
        o.inputWait = held ? o.inputWaitReload : o.inputWait - 1;
        return o.open;
    }
    const uint32_t word = words[FocusPort() & 1];
    const bool back = (word & kCircle) || RyKeyDown(kKeyEscape);
    switch (o.subMode) {
    case kOverlayBrowse: Browse(word, back); break;
    case kOverlayBinding: Binding(back); break;
    case kOverlayDeviceChoice: DeviceChoice(back); break;
    case kOverlayDeadZone: {
        float& zone = o.deadZones[FocusPort()];
        Adjust(&zone, o.savedDeadZones[FocusPort()], kDeadZoneStep, kDeadZoneMin, kDeadZoneMax, 4, word, back);
        break;
    }
    case kOverlaySensitivity:
        Adjust(&o.sensitivity, o.savedSensitivity, 1.0f, kSensitivityMin, kSensitivityMax, 5, word, back);
        break;
    default: break;
    }
    return o.open;
}

// Stays set through both fades, until FinishClose or a forced close clears it.
int32_t ControlsOverlay_IsOpen() { return O().open; }
float ControlsOverlay_GetFade() { return O().fadeLevel; }
// Gives the device as of the last finished close, not the choice being made on an open page, and
// -1 for a port out of range.
int32_t ControlsOverlay_GetPortDevice(int32_t port)
{
    return port < 0 || port >= kOverlayPorts ? -1 : O().lastDevices[port];
}

// Drops the page at once without FinishClose, so edits are not written, devices are not assigned
// and lastDevices is not updated.
void ControlsOverlay_ForceClose()
{
    ControlsOverlay& o = O();
    o.fade = 0.0f;
    o.state = kOverlayClosed;
    o.subMode = kOverlayBrowse;
    o.open = 0;
    o.fadeLevel = 0.0f;
}

// Takes effect at the next update, which reports 4 and starts the fade. The result is not touched,
// so a page that was already accepted still stores its settings.
void ControlsOverlay_RequestClose()
{
    if (O().open)
        O().state = kOverlayCloseRequest;
}

void ControlsOverlay_Clear()
{
    O() = ControlsOverlay{};
    gControlsOverlayInput = ControlsOverlayInput{};
}

// Hashes the text in four-byte words with a one-bit rotation between them, then mixes in the bits
// of the position. The same text at two places therefore gets two slots. "AB" forms the single
// word 0x4241, the missing bytes counting as zero.
uint32_t ControlsOverlay_LabelKey(const char* text, float x, float y)
{
    uint32_t h = 0;
    const size_t n = text ? std::strlen(text) : 0;
    for (size_t i = 0; i < n; i += 4) {
        uint32_t word = 0;
        for (size_t b = 0; b < 4 && i + b < n; ++b)
            word |= uint32_t(uint8_t(text[i + b])) << (8 * b);
        h = (h << 1 | h >> 31) ^ word;
    }
    uint32_t xb, yb;
    std::memcpy(&xb, &x, 4);
    std::memcpy(&yb, &y, 4);
    h = RyHashCombine(RyHashCombine(h, xb), yb);
    return h ? h : 1; // 0 marks a free slot
}

// Finds the label's slot by key or takes a free one. Queuing it again before each draw keeps it
// visible and its fade intact. A caller's own key lets the text change in place, while a computed
// key changes with the text and so starts a new label.
void ControlsOverlay_QueueLabel(const char* text, float x, float y, int32_t alignment, uint32_t fontFlags,
                                uint32_t flags, float scaleX, float scaleY, uint32_t colour, float brightness,
                                float maxWidth, uint32_t key)
{
    (void)flags;
    if (!text)
        return;
    if (!key)
        key = ControlsOverlay_LabelKey(text, x, y);
    ControlsOverlayLabel* slot = nullptr;
    for (ControlsOverlayLabel& l : O().labels)
        if (l.key == key) {
            slot = &l;
            break;
        }
    if (!slot) {
        for (ControlsOverlayLabel& l : O().labels)
            if (l.key == 0) {
                slot = &l;
                slot->fade = 0.0f;
                break;
            }
        // When every slot is taken the label is dropped for this call and nothing already showing
        // is replaced.
        if (!slot)
            return;
    }
    std::snprintf(slot->text, sizeof slot->text, "%s", text);
    slot->x = x;
    slot->y = y;
    slot->alignment = alignment;
    slot->fontFlags = fontFlags;
    slot->scaleX = scaleX;
    slot->scaleY = scaleY;
    slot->maxWidth = maxWidth;
    slot->key = key;
    uint32_t scaled = 0;
    for (int32_t c = 0; c < 4; ++c) {
        // Each byte is scaled by itself, alpha included, and limited so it cannot spill into the
        // next: 200 at brightness 1.5 gives 300 and is stored as 255.
        const float v = float((colour >> (8 * c)) & 0xFF) * brightness;
        scaled |= uint32_t(std::clamp(v, 0.0f, 255.0f)) << (8 * c);
    }
    slot->colour = scaled;
    slot->refreshed = 1;
    slot->inUse = 1;
}

void ControlsOverlay_DrawLabels(float frameTime)
{
    for (ControlsOverlayLabel& l : O().labels) {
        if (!l.inUse)
            continue;
        // Fades in or out over half a second. A label that was not queued since the last draw is
        // still drawn from its stored text until the fade drops below zero, and then its slot is
        // freed.
        l.fade = l.refreshed ? std::min(l.fade + 2.0f * frameTime, 1.0f) : l.fade - 2.0f * frameTime;
        if (l.fade < 0.0f) {
            l = ControlsOverlayLabel{};
            continue;
        }
        const uint32_t alpha = uint32_t(float(l.colour >> 24) * l.fade);
        const uint32_t colour = (l.colour & 0xFFFFFFu) | (std::min(alpha, 255u) << 24);
        // Lines 0.8 line heights apart, the block centred on y.
        const float lineHeight = 0.8f * 0.05f * l.scaleY;
        int32_t lines = 1;
        for (const char* c = l.text; *c; ++c)
            lines += *c == '\n';
        // y grows upwards, so the first line is the highest. Three lines at scale 1 are 0.04 apart
        // and land at y + 0.04, y and y - 0.04.
        float y = l.y + 0.5f * lineHeight * float(lines - 1);
        const char* start = l.text;
        for (;;) {
            const char* stop = std::strchr(start, '\n');
            char line[kOverlayLabelText];
            const size_t n = stop ? size_t(stop - start) : std::strlen(start);
            std::memcpy(line, start, n);
            line[n] = 0;
            ControlsOverlay_DrawText(line, l.x, y, l.alignment, l.scaleX, l.scaleY, colour, l.maxWidth);
            if (!stop)
                break;
            start = stop + 1;
            y -= lineHeight;
        }
        // Cleared after drawing, so the next draw can tell whether the label was queued again.
        l.refreshed = 0;
    }
}

void ControlsOverlay_DrawText(const char* text, float x, float y, int32_t alignment, float scaleX, float scaleY,
                              uint32_t colour, float maxWidth)
{
    ControlsOverlay& o = O();
    if (!text || !*text || !o.font)
        return;
    float sx = scaleX * o.textScaleX, sy = scaleY * o.textScaleY;
    // A line that is too wide shrinks in both directions, which keeps its proportions: a width of
    // 1.16 against a limit of 0.58 halves both scales. A limit of 0 or less means no limit.
    if (maxWidth > 0.0f) {
        const float width = RyQFontTextWidthUtf8(o.font, text) * sx;
        if (width > maxWidth && width > 0.0f) {
            sx *= maxWidth / width;
            sy *= maxWidth / width;
        }
    }
    // The overlay's own fade is applied here, on top of any label fade already in the colour.
    const uint32_t alpha = uint32_t(float(colour >> 24) * o.fade);
    RyQFnt* previous = GUIText_SetOverrideFont(o.font);
    // The printer's alpha 128 is opaque.
    GUIText_PrintAlpha(text, x, y, 1.0f, sx, sy, 1.0f, uint32_t(alignment), uint8_t(colour), uint8_t(colour >> 8),
                       uint8_t(colour >> 16), uint8_t(std::min(alpha, 255u) / 2));
    GUIText_SetOverrideFont(previous);
}

void ControlsOverlay_Draw()
{
    ControlsOverlay& o = O();
    if (!o.open)
        return;
    if (o.draw)
        o.draw(0, 0, o.fade);
    RyScreenCoordPush(3);
    const char* title = gControlsOverlayTexts[1] ? gControlsOverlayTexts[1] : "";
    // The computed key covers text and position but not colour, so the title can change to the
    // incomplete colour without fading in again.
    ControlsOverlay_QueueLabel(title, 0.0f, 0.97f, 0, 0, 0, 2.0f, 2.0f,
                               o.incomplete ? o.colours.incomplete : o.colours.focus, 1.0f, 1.8f, 0);
    if (o.incomplete && gControlsOverlayTexts[2])
        ControlsOverlay_QueueLabel(gControlsOverlayTexts[2], 0.0f, -0.85f, 0, 0, 0, 1.0f, 1.0f, o.colours.warning,
                                   1.0f, 1.8f, 0);
    const ControlsOverlayPage* page = Page();
    for (int32_t p = 0; page && p < o.players; ++p) {
        const float x = o.players == 2 ? (p == 0 ? -0.65f : 0.65f) : 0.0f;
        const bool focused = p == FocusPort();
        const uint32_t base = o.bindingOnly ? o.colours.bindingOnly : focused ? o.colours.focus : o.colours.other;
        // The column's panel, in sixteenths of the 640 x 224 screen.
        const int32_t px = int32_t((x - 0.3f + 1.0f) * 0.5f * 10240.0f);
        RyDrawRect(px, 512, int32_t(0.3f * 10240.0f), 2560, uint32_t(std::min(o.fade, 1.0f) * 96.0f) << 24, nullptr);
        for (int32_t r = 0; r < page->rowCount; ++r) {
            const ControlsOverlayRow& row = page->rows[r];
            const float y = 0.75f - 0.09f * float(r);
            // A row's code is also its text index, for commands as well as for bindings and
            // values. Codes beyond the table print an empty name.
            const char* name = row.code < kOverlayPromptTexts && gControlsOverlayTexts[row.code]
                                   ? gControlsOverlayTexts[row.code]
                                   : "";
            char text[kOverlayLabelText];
            if (row.type == kOverlayRowBinding && ValidDevice(o.devices[p])) {
                char key[96] = {};
                RyInputBindingName(o.devices[p], row.action, key, 1, p, 0, 0, nullptr, sizeof key);
                std::snprintf(text, sizeof text, "%s (%s)", name, key);
            } else if (row.type == kOverlayRowValue) {
                // Shows the same value that Accept would open for editing: the shared sensitivity
                // for a keyboard, the port's dead zone otherwise.
                const bool keyboard = KeyboardDevice(o.devices[p]);
                std::snprintf(text, sizeof text, "%s %d", name, int(keyboard ? o.sensitivity : o.deadZones[p]));
            } else {
                std::snprintf(text, sizeof text, "%s", name);
            }
            uint32_t colour = (row.flags & (UnavailableBit(p) | kOverlayInactive)) ? o.colours.other : base;
            if (focused && r == page->currentRow) {
                // Runs from 0.5 to 1, so the selected row pulses between half and full alpha. With
                // the highlight still at 0 it starts at a steady half.
                const float glow = 0.5f + 0.5f * o.pulse * row.highlight;
                const uint32_t a = uint32_t(float(colour >> 24) * glow);
                colour = (colour & 0xFFFFFFu) | (std::min(a, 255u) << 24);
            }
            ControlsOverlay_DrawText(text, x, y, 0, 1.0f, 1.0f, colour, 0.58f);
        }
    }
    // Comes after the title and warning have been queued, so both count as refreshed in this
    // frame.
    ControlsOverlay_DrawLabels(o.frameTime);
    RyScreenCoordPop();
}

void ControlsOverlay_DrawBackdrop(int32_t, int32_t, float fade)
{
    // The size is in sixteenths of a pixel, 640 by 226. The white veil reaches an alpha of 32 at
    // full fade.
    RyDrawRect(0, 0, 10240, 3616, 0xFFFFFFu | (uint32_t(int32_t(fade * 32.0f)) << 24), nullptr);
}

// Returns 1 for a button that passes. Keyboards are refused buttons 4 to 11, and other pads pass
// them all.
int ControlsOverlay_ButtonFilter(int32_t pad, int32_t button)
{
    if (!RyPadIsKeyboard(pad))
        return 1;
    return button < 4 || button > 11 ? 1 : 0;
}

// Turns the overlay's codes into game sounds: 0 for back, 1 and 2 for confirming, 3 to 5 for
// moving and stepping, 6 for a refusal. Any other code gives -1, which plays nothing.
int32_t ControlsOverlay_SoundId(int32_t code)
{
    switch (code) {
    case 0: return 70;
    case 1:
    case 2: return 69;
    case 3:
    case 4:
    case 5: return 68;
    case 6: return 71;
    default: return -1;
    }
}

void ControlsOverlay_PlaySound(int32_t code)
{
    const int32_t id = ControlsOverlay_SoundId(code);
    if (id >= 0)
        GameSfx_Play(id, nullptr, 0);
}

// The permanent load's set-up: the prompt font (else the default font), the backdrop, the sound codes
// and the built-in pages; then the framework draws the overlay through the engine's prompt hook, and
// the overlay's button filter decides what may be bound.
void ControlsOverlay_Configure()
{
    static ControlsOverlayDefinition definition;
    definition.font = RyGetPromptFont() ? RyGetPromptFont() : GUIText_CurrentFont();
    definition.draw = ControlsOverlay_DrawBackdrop;
    definition.pages = nullptr;
    definition.sound = ControlsOverlay_PlaySound;
    definition.glyphs[0] = ';';
    definition.glyphs[1] = '<';
    definition.glyphFlags[0] = 1;
    definition.glyphFlags[1] = 0;
    // The definition is filled in before this call because Init copies its fields into the
    // overlay. The null pages select the built-in list.
    ControlsOverlay_Init(&definition, PermBuffer_Cursor(), *PermBuffer_End());
    RySetPromptDrawHook(ControlsOverlay_Draw);
    RySetPromptButtonFilter(ControlsOverlay_ButtonFilter);
}
