/*
 * Keeps a table of hint records and shows at most one hint at a time, with its timer, fade and
 * cooldown. Hint_BuildRecords lays out the table, Hint_Setup then attaches the done bits and the
 * draw callback, and Hint_LoadDoneBits turns those bits into record states. Each frame Hint_Update
 * cools records down, starts the first one that qualifies and ends the running one when its time
 * is up, while Hint_Draw passes it to the callback. Other code can show, dismiss, mark or enable
 * hints directly. The shared state is gHints, and gizmos borrow a record of the table for their
 * own hints.
 */
#include "game/hud/Hints.h"

#include "game/camera/GameCamera.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/front-end/FrontEndLevels.h"
#include "game/gizmos/GizmoHints.h"
#include "game/hud/GameTimers.h"
#include "game/hud/KuboapiText.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameAngles.h"
#include "game/app/GameDrawing.h"
#include "game/app/GameHooks.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/app/PlayModes.h"
#include "game/spells/SpellSelect.h"
#include "game/front-end/TitlesLevel.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/gui/GUITextPrint.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rystringbank.h"

#include <cstring>

HintSystem gHints;
int32_t gHintHoldWords[2] = {};
int32_t gHintTagFirstId = -1, gHintTagSecondId = -1;
int32_t gTagCounter = 0;

const uint8_t kHintColours[5][3] = {{255, 0, 0}, {0, 255, 0}, {0, 127, 255}, {127, 0, 255}, {255, 255, 0}};

namespace {

// Hint_Update looks at no more records than this; one further down does not cool down there and is
// shown only by a direct call.
constexpr int32_t kMaxVisited = 100;
constexpr float kFadeOut = 0.5f;

// Fills record 0 and refills a gizmo's slot after use. It is pending but has neither condition nor
// gizmo, so Hint_Update does not start it.
const HintRecord kDefaultTemplate = {"DEVADUZ_DEFAULT", "DEVADUZ_TEXT", nullptr, 0, 0, -1, 0.0f, 0.0f, 0, kHintPending,
                                     0.0f, nullptr};

// A null name equals the empty text.
bool SameName(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }

template <typename Test> HintRecord* FindRecord(Test test)
{
    for (int32_t i = 0; gHints.records && i < gHints.count; ++i)
        if (test(gHints.records[i]))
            return &gHints.records[i];
    return nullptr;
}

// Pointer identity first, then the text.
HintRecord* FindByNamePointerFirst(const char* name)
{
    // A whole pass by pointer comes first so that the caller's own record wins over an earlier one
    // with the same text.
    if (HintRecord* r = FindRecord([&](const HintRecord& h) { return h.name == name; }))
        return r;
    return FindRecord([&](const HintRecord& h) { return SameName(h.name, name); });
}

// Finds the bit by name, not by the record's address, so records of equal name share the bit of
// the first. The bit is the table index: record 37 is bit 5 of word 1. An index beyond the words
// is not stored.
void SetDoneBit(const HintRecord* record, bool on = true)
{
    if (!gHints.doneBits || !gHints.records || !gHints.records[0].name || !record->name)
        return;
    for (int32_t i = 0; i < gHints.count; ++i) {
        const char* name = gHints.records[i].name;
        if (!name)
            return;
        if (std::strcmp(name, record->name) == 0) {
            if (i < 32 * gHints.doneWords) {
                const uint32_t bit = 1u << (i % 32);
                gHints.doneBits[i / 32] = on ? gHints.doneBits[i / 32] | bit : gHints.doneBits[i / 32] & ~bit;
            }
            return;
        }
    }
}

const LevelRecord* CurrentLevel() { return gCurrentWorld ? gCurrentWorld->level : nullptr; }
uint32_t LevelFlags() { return CurrentLevel() ? CurrentLevel()->flags : 0; }
uint32_t AreaFlags() { return gCurrentWorld && gCurrentWorld->area ? gCurrentWorld->area->flags : 0; }

// Either active player character is in the Choose action.
bool PlayerChoosing()
{
    const int32_t choose = gChooseServices.chooseAction;
    if (choose == -1)
        return false;
    for (int32_t i = 0; i < 2; ++i)
        if (const CharacterInstance* c = PlayerSlots[i]; c && c->typeBlock.action.id == choose)
            return true;
    return false;
}

// The hint icon of the things list: the second (area flag 0x4000) or third (0x8000) when loaded, else the first.
constexpr int32_t kHintIconThings[3] = {225, 225, 226};
const RyHSpecial* IconObject(uint32_t areaFlags)
{
    if (areaFlags & 0x4000u)
        if (const RyHSpecial* o = Game_ThingObject(nullptr, kHintIconThings[1]))
            return o;
    if (areaFlags & 0x8000u)
        if (const RyHSpecial* o = Game_ThingObject(nullptr, kHintIconThings[2]))
            return o;
    return Game_ThingObject(nullptr, kHintIconThings[0]);
}

// The titles level and the status screen's level: the game's two special levels.
bool SpecialLevel(const LevelRecord* level) { return level && (level == gTitlesLevel || level == gStatusLevel); }

// Asked both before choosing a hint and before drawing one: in such a level a running hint is not
// drawn, but its timer goes on.
bool LevelHidesHints()
{
    if (SpecialLevel(CurrentLevel()))
        return true;
    return (LevelFlags() & (0x400u | 0x40000000u)) != 0;
}

// Gates only the automatic choice in Hint_Update; a direct Hint_Show does not ask it, and a
// running hint carries on.
bool MayChoose()
{
    if (gCutscenes.current)
        return false;
    const int32_t blend = GameCam_TransitionState;
    if (blend >= 1 && blend <= 3)
        return false;
    if (gHintHoldWords[0] || gHintHoldWords[1] || gBuilderMode)
        return false;
    const uint32_t area = AreaFlags();
    if (area & (0x4u | 0x100u))
        return false;
    if (Area_GetCurrentId() != -1)
        return false;
    if (ScreenFade_GetLevel(&gScreenFadeTable) != 0.0f)
        return false;
    if (LevelHidesHints())
        return false;
    // The HUD keeps no overlay level and nothing blocks hints in a flagged area.
    return !gPlayState.challengeMode;
}

float TargetAlpha()
{
    // The HUD keeps no overlay or panel level to hide the hints behind.
    if (PlayerChoosing() || Area_GetCurrentId() != -1)
        return 0.0f;
    return 1.0f;
}

// The record's hint has run out: a gizmo's slot hands its counts back and is freed.
void EndCurrent()
{
    HintRecord* r = gHints.current;
    if (GizmoHint* g = r->gizmo) {
        if (r->state != kHintPending)
            g->SetActive(0);
        // Handed back before the slot is wiped: Hint_RegisterGizmo reads the same two fields, so
        // the count goes on over several showings.
        g->playedCount = r->showCount;
        g->displayValue2 = r->repeatDelay;
        *r = kDefaultTemplate;
    }
    gHints.current = nullptr;
}

float EndFade()
{
    const HintRecord* r = gHints.current;
    if (!r || !(r->duration > 0.0f) || gHints.timer < r->duration - kFadeOut)
        return 1.0f;
    // Falls in a straight line to 0 over the last half second: with a duration of 6, a timer of
    // 5.75 gives 0.5.
    const float f = 1.0f - (gHints.timer - (r->duration - kFadeOut)) / kFadeOut;
    return f < 0.0f ? 0.0f : f;
}

} // namespace

// Record 0 is the template, so the table must hold count - 1 rows. The records lie in the caller's
// buffer, which has to outlive them; no end is passed, so there must be room for count records
// plus the alignment.
HintRecord* Hint_BuildRecords(uint8_t** cursor, int32_t count, const HintPromptRow* table)
{
    if (!cursor || !*cursor || count < 1)
        return nullptr;
    // Native pointers in the records: align to the record, not to 4.
    constexpr uintptr_t kAlign = alignof(HintRecord);
    // Rounds up to the next multiple: with an alignment of 8, 1003 becomes 1008.
    const uintptr_t at = (reinterpret_cast<uintptr_t>(*cursor) + kAlign - 1) & ~(kAlign - 1);
    auto* records = reinterpret_cast<HintRecord*>(at);
    *cursor = reinterpret_cast<uint8_t*>(at + sizeof(HintRecord) * size_t(count));
    std::memset(static_cast<void*>(records), 0, sizeof(HintRecord) * size_t(count));
    records[0] = kDefaultTemplate;
    for (int32_t i = 1; i < count; ++i) {
        const HintPromptRow& row = table[i - 1];
        HintRecord& r = records[i];
        if (row.name) {
            r.name = row.name;
            r.text = RyStringBankFind(row.name);
            r.condition = row.handler;
            r.id = static_cast<int16_t>(row.id);
        } else {
            r.name = gKuboapiText.GetText(3);
            r.text = gKuboapiText.GetText(1);
            r.condition = nullptr;
            r.id = static_cast<int16_t>(i);
        }
        r.gizmo = nullptr;
        r.options = 0;
        r.colour = -1;
        r.duration = 6.0f;
        r.repeatDelay = 3.0f;
        r.state = row.flag ? kHintPending : kHintOff;
    }
    gHints.records = records;
    gHints.count = count;
    return records;
}

// The words are kept by pointer and written through later, so they must stay alive as long as
// hints are marked or reset.
void Hint_Setup(HintDrawCallback draw, uint32_t* doneBits, int32_t words)
{
    gHints.doneBits = doneBits;
    gHints.doneWords = words;
    gHints.draw = draw ? draw : Hint_DefaultDraw;
    gHints.lastColour = 2;
    gHints.timer = 0.0f;
    gHints.current = nullptr;
}

void Hint_LoadDoneBits()
{
    if (!gHints.records || !gHints.doneBits || gHints.doneWords <= 0 || gHints.count <= 0 || gHints.records[0].id == -1)
        return;
    for (int32_t i = 0; i < gHints.count && i / 32 < gHints.doneWords && gHints.records[i].id != -1; ++i) {
        HintRecord& r = gHints.records[i];
        // A clear bit also turns a done record back to pending; one that is off stays off whatever
        // its bit says.
        if (r.state != kHintOff)
            r.state = (gHints.doneBits[i / 32] >> (i % 32)) & 1u ? kHintDone : kHintPending;
    }
}

void Hint_ResetProgress()
{
    gTagCounter = 0;
    for (int32_t i = 0; gHints.records && i < gHints.count; ++i) {
        HintRecord& r = gHints.records[i];
        // Only the records change; the done bits stay, so a later Hint_LoadDoneBits brings the
        // done states back.
        if (r.state != kHintOff)
            r.state = kHintPending;
        r.showCount = 0;
    }
}

// Drops the running hint without EndCurrent, so nothing is handed back to a gizmo. States and show
// counts stay.
void Hint_ResetDisplay()
{
    if (!gHints.records)
        return;
    for (int32_t i = 0; i < gHints.count; ++i)
        gHints.records[i].cooldown = 0.0f;
    gHints.lastColour = 2;
    gHints.timer = 0.0f;
    gHints.current = nullptr;
    gHints.alpha = 0.0f;
}

void Hint_ClearAlpha() { gHints.alpha = 0.0f; }

HintRecord* Hint_FindById(int32_t id)
{
    if (id == -1)
        return nullptr;
    return FindRecord([&](const HintRecord& h) { return h.id == id; });
}

HintRecord* Hint_FindByName(const char* name, int32_t pointerFirst)
{
    if (!name)
        return nullptr;
    if (pointerFirst == 1)
        return FindByNamePointerFirst(name);
    return FindRecord([&](const HintRecord& h) { return SameName(h.name, name); });
}

uint8_t Hint_GetState(const HintRecord* record) { return record ? record->state : 0; }

uint8_t Hint_GetStateByName(const char* name)
{
    if (!gHints.records || !name)
        return 0;
    const HintRecord* r = FindByNamePointerFirst(name);
    return r ? r->state : 0;
}

int32_t Hint_IsAvailable(const char* name)
{
    if (!name || (gHints.current && gHints.current->name == name) || name == gKuboapiText.GetText(1))
        return 0;
    const HintRecord* r = FindByNamePointerFirst(name);
    return r && r->state == kHintPending && r->cooldown <= 0.0f ? 1 : 0;
}

int32_t Hint_GetCurrentId() { return gHints.current ? gHints.current->id : -1; }

void Hint_MarkRecordSeen(HintRecord* record)
{
    if (!record || record->state != kHintPending)
        return;
    // A show-once hint still owes its one showing, which marks it then.
    if ((record->options & kHintShowOnce) && record->showCount == 0)
        return;
    record->state = kHintDone;
    SetDoneBit(record);
}

void Hint_MarkSeen(int32_t id) { Hint_MarkRecordSeen(Hint_FindById(id)); }

void Hint_ResetSeen(int32_t id)
{
    HintRecord* r = id == -1 ? nullptr : Hint_FindById(id);
    if (!r || r->state != kHintDone)
        return;
    r->state = kHintPending;
    // The bit goes too, or the next Hint_LoadDoneBits would mark the hint done again.
    SetDoneBit(r, false);
}

void Hint_CompleteById(int32_t id)
{
    HintRecord* r = Hint_FindById(id);
    if (!r || r->state == kHintOff)
        return;
    // A hint not yet shown is not completed at once: it becomes show-once, and its next unforced
    // showing marks it done.
    if (r->showCount == 0) {
        r->options |= kHintShowOnce;
        return;
    }
    if (r->state != kHintPending)
        return;
    r->state = kHintDone;
    SetDoneBit(r);
}

void Hint_EnableById(int32_t id)
{
    if (HintRecord* r = Hint_FindById(id))
        r->state = kHintPending;
}

void Hint_Enable(HintRecord* record, int32_t ignoreDone)
{
    if (!record || (record->state == kHintDone && ignoreDone != 1))
        return;
    record->state = kHintPending;
}

void Hint_EnableByName(const char* name, int32_t first)
{
    for (int32_t i = first < 0 ? 0 : first; gHints.records && i < gHints.count; ++i) {
        HintRecord& r = gHints.records[i];
        // By pointer, not text: the caller has to pass the very string the record holds. Starting
        // at first lets it pass over earlier records of that name.
        if (r.name != name)
            continue;
        r.state = kHintPending;
        if (r.id == gHintTagFirstId || r.id == gHintTagSecondId)
            gTagCounter = 0;
        return;
    }
}

int32_t Hint_RegisterGizmo(GizmoHint* gizmo)
{
    // The record with id 0 is the slot a gizmo borrows. It takes its source's id below, so with a
    // nonzero id it no longer matches here. While its own hint is running it is refused.
    HintRecord* r = FindRecord([](const HintRecord& h) { return h.id == 0; });
    if (!r || r == gHints.current || !gizmo)
        return 0;
    // The gizmo is not owned here; Hint_ForgetGizmo must run before it goes away.
    r->gizmo = gizmo;
    const char* text = gizmo->textName[0] ? RyStringBankFind(gizmo->textName) : gKuboapiText.GetText(4);
    if (!text || gKuboapiText.IsMissingText(text))
        text = gKuboapiText.GetText(4);
    r->text = text;
    // When set, hintType has to point at a HintRecord. It gives name, id, condition and colour,
    // while the timing and the count come from the gizmo.
    const HintRecord* source = gizmo->hintType ? static_cast<const HintRecord*>(gizmo->hintType) : &kDefaultTemplate;
    r->name = source->name;
    r->id = source->id;
    r->condition = source->condition;
    r->colour = source->colour;
    r->options = 0;
    r->duration = gizmo->displayValue1;
    r->repeatDelay = gizmo->displayValue2;
    r->showCount = static_cast<uint16_t>(gizmo->playedCount);
    r->state = kHintPending;
    r->cooldown = 0.0f;
    return 1;
}

void Hint_ForgetGizmo(GizmoHint* gizmo)
{
    if (!gizmo)
        return;
    // The running record is handled apart from the table because Hint_Show accepts a record from
    // anywhere. The hint itself runs on without its gizmo.
    if (gHints.current && gHints.current->gizmo == gizmo)
        gHints.current->gizmo = nullptr;
    for (int32_t i = 0; gHints.records && i < gHints.count; ++i)
        if (gHints.records[i].gizmo == gizmo)
            gHints.records[i].gizmo = nullptr;
}

void Hint_Update(float dt)
{
    const bool mayChoose = MayChoose();
    const bool restricted = (LevelFlags() & 0x1000000u) != 0;
    const int32_t visited = gHints.records ? (gHints.count < kMaxVisited ? gHints.count : kMaxVisited) : 0;
    for (int32_t i = 0; i < visited; ++i) {
        HintRecord* r = &gHints.records[i];
        // Hint_Show sets the cooldown at the start, but the running record is skipped here, so the
        // delay counts from the end of the hint.
        if (r != gHints.current && r->cooldown > 0.0f)
            r->cooldown -= dt;
        // Once a hint has started, current is set and the remaining records only cool down: the
        // first in table order wins.
        if (!mayChoose || gHints.current || r->state != kHintPending || r->cooldown > 0.0f)
            continue;
        if (restricted && !(r->options & kHintRestrictedOk))
            continue;
        if (r->gizmo || (r->condition && r->condition(r)))
            Hint_Show(r, 0, 0);
    }
    gHints.alpha = Math_Approach(gHints.alpha, TargetAlpha(), 3.0f * dt);
    if (!gHints.current)
        return;
    gHints.timer += dt;
    // A duration of 0 does not run out; such a hint stays until it is replaced or cleared.
    if (gHints.current->duration > 0.0f && gHints.timer >= gHints.current->duration)
        EndCurrent();
}

void Hint_Show(HintRecord* record, int32_t force, int32_t ignoreDone)
{
    if (gHints.current && gHints.current == record)
        return;
    if (!record) {
        gHints.current = nullptr;
        return;
    }
    // Forcing skips the state and cooldown tests and also the show count and the show-once
    // marking. ignoreDone lifts only the state test.
    if (!force) {
        if ((record->state != kHintPending && ignoreDone == 0) || record->cooldown > 0.0f)
            return;
        ++record->showCount;
        if (record->options & kHintShowOnce) {
            if (record->state != kHintOff)
                record->state = kHintDone;
            SetDoneBit(record);
        }
    }
    gHints.current = record;
    gHints.timer = 0.0f;
    uint8_t colour;
    do
        colour = static_cast<uint8_t>(Game_Random() >> 14);
    while (colour == gHints.lastColour);
    gHints.lastColour = colour;
    gHints.alpha = 0.0f;
    record->cooldown = record->repeatDelay;
}

void Hint_ShowById(int32_t id, int32_t force, int32_t ignoreDone)
{
    if (gHints.current && gHints.current->id == id)
        return;
    // A negative id clears the running hint, while an unknown one leaves it. Hint_ShowByIdDirect
    // has no such case and clears nothing.
    if (id < 0) {
        gHints.current = nullptr;
        return;
    }
    if (HintRecord* r = Hint_FindById(id))
        Hint_Show(r, force, ignoreDone);
}

void Hint_ShowByIdDirect(int32_t id, int32_t force, int32_t ignoreDone)
{
    if (HintRecord* r = Hint_FindById(id))
        Hint_Show(r, force, ignoreDone);
}

void Hint_ShowByName(const char* name, int32_t force, int32_t ignoreDone)
{
    if (gHints.current && gHints.current->name == name)
        return;
    if (!name) {
        gHints.current = nullptr;
        return;
    }
    if (HintRecord* r = Hint_FindByName(name, 0))
        Hint_Show(r, force, ignoreDone);
}

void Hint_Dismiss()
{
    HintRecord* r = gHints.current;
    if (!r)
        return;
    // With no cooldown left, a hint that is still pending can start again as soon as it has ended.
    r->cooldown = 0.0f;
    if (r->duration == 0.0f)
        return;
    // Jumps to the start of the fade, 5.5 for a duration of 6; a hint already fading is not set
    // back.
    if (gHints.timer < r->duration - kFadeOut)
        gHints.timer = r->duration - kFadeOut;
}

void Hint_Draw(int32_t style)
{
    if (LevelHidesHints() || !gHints.current || !gHints.draw)
        return;
    gHints.draw(gHints.current, style);
}

float Hint_GetDrawAlpha() { return gHints.current ? EndFade() * gHints.alpha : 0.0f; }

void Hint_DefaultDraw(HintRecord* record, int32_t style)
{
    if (!record || ScreenFade_GetLevel(&gScreenFadeTable) != 0.0f || !gHints.current)
        return;
    const float a = Hint_GetDrawAlpha();
    if (a <= 0.0f)
        return;
    const bool centred = (record->options & kHintCentred) != 0;
    const float x = centred ? 0.0f : -0.685f;
    const uint32_t align = centred ? 0u : 2u;
    // Uncentred, this is what is left of a width of 2 to the right of x, less 0.15: 2 - 0.315 -
    // 0.15 = 1.535.
    const float boxWidth = centred ? 1.4f : 2.0f - (x + 1.0f) - 0.15f;
    const float y = -0.7f;

    const HintRecord* current = gHints.current;
    const char* text = current->text;
    if (text && gKuboapiText.IsMissingText(text))
        text = current->gizmo ? current->gizmo->textName : current->name;
    float iconBase = -0.775f;
    if (text) {
        const int32_t index = record->colour == -1 ? gHints.lastColour : record->colour;
        const uint8_t* base = kHintColours[index >= 0 && index < 5 ? index : 0];
        const float clock = gGameTimers.play.time;
        const float p = 0.5f + 0.5f * Angle_Sin16(uint32_t(int32_t(RyFMod(clock, 0.5f) * 2.0f * 65536.0f)));
        uint8_t rgb[3];
        // Swings each channel between its base and halfway to 255, twice a second: 0 goes up to
        // 127 and 127 to 191, while 255 stays.
        for (int32_t c = 0; c < 3; ++c)
            rgb[c] = static_cast<uint8_t>(base[c] + ((base[c] + 255) * 0.5f - base[c]) * p);
        char buffer[kGUITextBytes];
        GUIText_ExpandMarkup(text, buffer);
        GUITextBoxMetrics metrics{};
        GUIText_PrintBox(buffer, x, y, 1.0f, 0.5f, 0.5f, 0.5f, align, rgb[0], rgb[1], rgb[2], boxWidth,
                         style == -1 ? 3 : style, &metrics, false, static_cast<uint8_t>(a * 128.0f), false);
        // Uses the width measured by the print call, so it has to follow it: a width of 1 puts the
        // icon at -0.575.
        if (centred)
            iconBase = -0.5f * metrics.width - 0.075f;
    }
    const RyHSpecial* icon = IconObject(AreaFlags());
    if (!icon)
        return;
    // The icon slides in with the alpha: at 0 it sits at -1.1, at 1 the angle is a quarter turn
    // and it reaches iconBase.
    const float ix = Angle_Sin16(uint32_t(int32_t(a * 16384.0f))) * (iconBase + 1.1f) - 1.1f;
    const float time = gGameTimers.play.time;
    const int32_t spin = int32_t(RyFMod(time, 2.5f) / 2.5f * 65536.0f);
    Game_DrawScreenObject(ix, y, 1.0f, 0.5f, 0.5f, 0.5f, 0, spin, 0, icon, 2);
    if (centred)
        Game_DrawScreenObject(-ix, y, 1.0f, 0.5f, 0.5f, 0.5f, 0, spin, 0, icon, 2);
}

