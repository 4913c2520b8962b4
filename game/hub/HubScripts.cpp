/*
 * Runs the hub levels' scripted extras: the year message, the ghost guides, the builder-level
 * messages, the floating progress labels and the shop counters. Labels work in two stages: a Find
 * function fills the gizmo slots in gHubScripts, then a per-frame Update measures the players'
 * distance to each slot and queues a world text whose callback draws the label. The slot number
 * travels in the text's user1, and the callback works out the numbers afresh when it draws. The
 * shop counters keep no state here; they share the shop latch in gHub and the menu stack.
 */
#include "game/hub/HubScripts.h"

#include "game/hub/HubHud.h"
#include "game/aiscript/AIGameServices.h"
#include "game/characters/CharacterCreate.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/levels/RestrictedRoute.h"
#include "game/gizmos/GizmoSpellIt.h"
#include "game/gizmos/GizmoSys.h"
#include "game/hub/HubLevels.h"
#include "game/hub/HubPanels.h"
#include "game/hub/HubPoints.h"
#include "game/hub/HubState.h"
#include "game/levels/LevelHelpers.h"
#include "game/progress/ProgressCounters.h"
#include "game/levels/LevelSelection.h"
#include "game/shop/Shop.h"
#include "game/basics/GameMaths.h"
#include "game/hud/Hints.h"
#include "game/app/PlayModes.h"
#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/MenuStack.h"
#include "game/hud/WorldText.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/GuideManager.h"
#include "game/levels/LevelTable.h"
#include "game/progress/StoryYears.h"
#include "gameapi/ai/AILevelData.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rystringbank.h"
#include "game/levels/LevelProgressWord.h"

#include <cmath>
#include <cstdio>

// The header's extern declarations give these const pointers external linkage; without them each
// would be private to this source.
const char* const kHubGhostType = "HubGhost";
const char* const kHubGhostName = "hub_ghost";
const char* const kHubGhostLocators[2] = {"ghost_locator_1", "ghost_locator_2"};

// One set of label slots serves locks, super kits and single labels, so the latest Find call
// decides what the slots hold and how many count.
HubScriptState gHubScripts;
uint32_t gSuperKitsAnnounced = 0;

namespace {

constexpr int32_t kHubInn = 1, kHubStreet = 2, kHubAlley = 3, kHubBank = 4;
constexpr uint32_t kLabelFlags = 4231;
constexpr float kLabelSize = 3.0f;
constexpr int32_t kRemoveMode = 6;
const char* const kSuperKitNames[4] = {"iSUPER_SPELL_Y1", "iSUPER_SPELL_Y2", "iSUPER_SPELL_Y3", "iSUPER_SPELL_Y4"};

// Without a world or its gizmo system the slot becomes null, which also clears a pointer left from
// an earlier level; UpdateLabels skips null slots.
void FindLabel(WorldInfo* world, int32_t slot, const char* name)
{
    gHubScripts.labels[slot] =
        world && world->gizmoSys ? GizmoSys_FindManagedGizmo(world->gizmoSys, gGizmoSpellItType, name) : nullptr;
}

float Clock() { return HubPanel_Clock(); }

// Puts a ghost in the slot at the point, replacing the one left from before.
void PlaceGhost(int32_t slot, int32_t type, const float* at)
{
    // A reference to the slot itself, so the assignment below stores the new ghost, or null when
    // creation fails.
    CharacterInstance*& ghost = gHubScripts.ghosts[slot];
    // Only a character that still carries the ghost flag is removed; a remembered pointer to
    // anything else is simply overwritten.
    if (ghost && (ghost->stateFlags & kCharGhost))
        Character_Killed(ghost, kRemoveMode, nullptr, 0, 1, 0.0f, 0);
    ghost = Character_Create(uint32_t(type), at, 0, kHubGhostName);
    if (ghost)
        ghost->stateFlags |= kCharGhost;
}

} // namespace

// Keeps the message's pointer for HubYear_BeginPlay, which fills in the value. Start therefore has
// to run first, or the year is not published.
void HubYear_Start(WorldInfo* world)
{
    gHubScripts.yearUnlocked =
        KUBOMessageSys::FindOrCreateMessage(KUBOMessageSys::Get(), nullptr, "YearUnlocked", 0, nullptr);
    (void)world;
}

// Publishes the current year and places the guides. Normally there is one ghost at each locator;
// with a scripted guide target only slot 0 is filled, at the first player's position if there is
// one. A missing locator or an unlisted character type places no ghost.
void HubYear_BeginPlay(WorldInfo* world)
{
    if (gHubScripts.yearUnlocked)
        gHubScripts.yearUnlocked->value = float(Story_GetCurrentYear(world, nullptr));
    const int32_t type = CharList_FindByName(kHubGhostType);
    AILevelData* data = world ? world->aiData : nullptr;
    AIConvexLocator* first = data ? AILevelData_FindLocator(data, kHubGhostLocators[0]) : nullptr;
    AIConvexLocator* second = data ? AILevelData_FindLocator(data, kHubGhostLocators[1]) : nullptr;
    const bool scripted = gGuideManager && gGuideManager->scriptedTarget;
    if (first && type >= 0) {
        float at[3];
        first->GetPosition(at);
        // The player's position replaces the locator's, but the locator still has to exist for
        // this branch to be reached.
        if (scripted && PlayerSlots[0])
            for (int32_t i = 0; i < 3; ++i)
                at[i] = PlayerSlots[0]->position[i];
        PlaceGhost(0, type, at);
    }
    if (second && type >= 0 && !scripted) {
        float at[3];
        second->GetPosition(at);
        PlaceGhost(1, type, at);
    }
}

// Level numbers are padded to two digits and message numbers are not: n = 1 pairs "BuilderMagic01"
// with "MsgGB1". Values are computed only when this runs, so a level completed later shows after
// the next call.
void HubBuilder_SetMessages(WorldInfo* world)
{
    for (int32_t n = 1; n <= kHubBuilderLevels; ++n) {
        char level[32], message[24];
        std::snprintf(level, sizeof level, "BuilderMagic%02d", n);
        std::snprintf(message, sizeof message, "MsgGB%d", n);
        int32_t index = -1;
        // The tests run left to right, so the progress word is read only for a level that was
        // found; a missing level counts as not done. Completion is bit 24 alone: a top byte of
        // 0x81 is done, 2 is not.
        const bool done = Level_FindByName(level, &index) && index >= 0 && ((Level_ProgressWord(index) >> 24) & 1u);
        // The world's address is the message's scope, which keeps these messages with their level
        // instead of among the global ones.
        KUBOMessage* m = KUBOMessageSys::SetMessageValue(KUBOMessageSys::Get(), world, message,
                                                         reinterpret_cast<uintptr_t>(world), done ? 1.0f : 0.0f,
                                                         nullptr);
        if (m)
            m->flags |= kMessageBuilderLevel;
    }
}

// Slot 0 looks for "V1_LOCKSP" and slot 9 for "V10_LOCKSP". The slot number is later the lock
// number that LockLabel_Need receives.
void HubLabels_FindLocks(WorldInfo* world)
{
    gHubScripts.labelCount = kHubLabelSlots;
    for (int32_t i = 0; i < kHubLabelSlots; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "V%d_LOCKSP", i + 1);
        FindLabel(world, i, name);
    }
}

void HubLabels_FindSuperKits(WorldInfo* world)
{
    // Slots from 4 up may still hold earlier pointers; the count keeps UpdateLabels away from
    // them.
    gHubScripts.labelCount = 4;
    for (int32_t i = 0; i < 4; ++i)
        FindLabel(world, i, kSuperKitNames[i]);
}

void HubLabels_FindSingle(WorldInfo* world, const char* name)
{
    gHubScripts.labelCount = 1;
    FindLabel(world, 0, name);
}

// Full alpha up to half a unit inside the reach, then a linear fade. With a reach of 1.5, distance
// 1.0 gives 128 and 1.25 gives 128 * (1 - 2 * 0.25) = 64. Distances stay squared until the fade,
// so the root is taken only there.
int32_t HubLabel_Alpha(float d2, float reach)
{
    if (!(d2 < reach * reach))
        return -1;
    const float full = reach - 0.5f;
    if (d2 <= full * full)
        return 128;
    const float a = 128.0f * (1.0f - 2.0f * (std::sqrt(d2) - full));
    // Very close to the reach the fraction truncates to 0, so callers must treat 0 as hidden too,
    // as UpdateLabels does.
    return a > 0.0f ? int32_t(a) : -1;
}

// In the bank the need grows by 5 per lock, from 5 for slot 0 to 50 for slot 9; in the street each
// lock needs 5.
int32_t LockLabel_Need(int32_t hubLevel, int32_t lock)
{
    switch (hubLevel) {
    case kHubBank:
        return 5 * (lock + 1);
    case kHubStreet:
        return 5;
    case kHubAlley:
        return 0; // the game keeps no requirement counter: the alley's locks show no label.
    default:
        return 0;
    }
}

bool LockLabel_Text(int32_t have, int32_t need, char* out, int32_t size)
{
    // The label exists only while progress is partial: with a need of 5, counts 1 to 4 give a
    // text, while 0 and 5 give none.
    if (need < 1 || have <= 0 || have >= need)
        return false;
    std::snprintf(out, size_t(size), "%i/%i", have, need);
    return true;
}

namespace {

uint32_t& AnnouncedBits() { return gSuperKitsAnnounced; }

// A completed kit is announced once, the next time its hub level runs the
// labels, wherever the players stand.
void AnnounceSuperKit(int32_t slot, const GizmoBase* g)
{
    // The cast yields null for a gizmo of another type, which then counts as not announced.
    const GizmoSpellIt* kit = dynamic_cast<const GizmoSpellIt*>(g);
    uint32_t& bits = AnnouncedBits();
    if (!kit || kit->state != kSpellItFinished || (bits & (1u << slot)))
        return;
    // No hub notice menu page is built: the kit is marked announced and nothing opens.
    bits |= 1u << slot;
}

// Queues one world text per visible label each frame. The loop is bounded both by the caller's
// slot limit and by the count the last Find call stored.
void UpdateLabels(int32_t slots, float reach, WorldTextDrawCallback draw, bool superKits)
{
    for (int32_t i = 0; i < gHubScripts.labelCount && i < slots; ++i) {
        GizmoBase* g = gHubScripts.labels[i];
        if (!g)
            continue;
        if (superKits)
            AnnounceSuperKit(i, g);
        // Negative means no player has been measured yet; squared distances cannot be negative, so
        // the first player present always replaces it.
        float best = -1.0f;
        for (int32_t p = 0; p < 2; ++p) {
            const CharacterInstance* c = PlayerSlots[p];
            if (!c)
                continue;
            // Height is left out, so a player directly above or below a label counts as standing
            // at it.
            const float dx = c->position[0] - g->position[0], dz = c->position[2] - g->position[2];
            const float d2 = dx * dx + dz * dz;
            if (best < 0.0f || d2 < best)
                best = d2;
        }
        const int32_t alpha = best < 0.0f ? -1 : HubLabel_Alpha(best, reach);
        if (alpha <= 0)
            continue;
        // Drawn by its callback alone: an empty text would be refused by the pool.
        WorldTextRequest r;
        r.text = nullptr;
        r.position = g->position;
        r.size = r.endSize = kLabelSize;
        r.colour[3] = uint8_t(alpha);
        r.flags = kLabelFlags;
        r.draw = draw;
        // The draw callback gets no gizmo, only this slot number, from which it derives the kit or
        // lock.
        r.user1 = uint32_t(i);
        WorldText_Add(&r);
    }
}

// Swings between 0.8 and 1.0, twice a second: 0.9 at the start of a cycle, 1.0 at 0.125 s, 0.8 at
// 0.375 s. An alpha of 128 therefore never rises above 128. Wrapping the time first keeps the
// sine's argument small as the clock grows.
float LabelPulse(float t2)
{
    return 0.9f + 0.1f * std::sin(4.0f * 3.14159265f * std::fmod(t2, 0.5f));
}

// A text of the string banks in a context; the key itself when missing.
const char* BankText(const char* key, const char* context)
{
    // The context is global to the string bank, so it is cleared again right after the lookup. The
    // result may be the key pointer itself, so the caller's key must live as long as the text is
    // used.
    RySetContextName(context);
    const char* text = RyStringBankFind(key);
    RySetContextName(nullptr);
    return text && text != RyStringBankMissing ? text : key;
}

const char* gSuperKitNames[4] = {};
// Static storage because a missing text makes the cached name point at its key; a local buffer
// would leave that pointer dangling.
char gSuperKitKeys[4][12] = {};

} // namespace

void HubLabels_UpdateLocks()
{
    UpdateLabels(kHubLabelSlots, kLockLabelReach, LockLabel_Draw, false);
}

void HubLabels_UpdateSuperKits()
{
    UpdateLabels(4, kSuperKitLabelReach, SuperKitLabel_Draw, true);
}

uint32_t HubLabels_AnnouncedSuperKits()
{
    return AnnouncedBits();
}

const char* SuperKit_NameText(int32_t kit)
{
    if (kit < 0 || kit >= 4)
        return nullptr;
    if (!gSuperKitNames[kit]) {
        std::snprintf(gSuperKitKeys[kit], sizeof gSuperKitKeys[kit], "SUPERKIT%d", kit + 1);
        const char* text = BankText(gSuperKitKeys[kit], "game");
        gSuperKitNames[kit] = text;
    }
    return gSuperKitNames[kit];
}

void SuperKit_ForgetNames()
{
    for (const char*& n : gSuperKitNames)
        n = nullptr;
}

// The announced bit selects the view: the kit's pulsing name, or the year's count with a steady
// alpha. The slot number serves as kit number, bit number and episode index alike.
void SuperKitLabel_Draw(void*, WorldTextEntry* entry, const float* position, float scale)
{
    if (!entry || !position || entry->user1 >= 4)
        return;
    const int32_t i = int32_t(entry->user1);
    const float x = position[0], y = position[1];
    const float t2 = Clock();
    if (AnnouncedBits() & (1u << i)) {
        const float alpha = float(entry->alpha) * LabelPulse(t2);
        HubPanel_Print(SuperKit_NameText(i), x, y, 0.75f * scale, 0.75f * scale, entry->red, entry->green, entry->blue,
                       uint8_t(alpha), kHubLineFactor);
        const float iconY = y + 0.125f * scale;
        HubPanel_DrawIcon(kHubIconGoldBrick, x, iconY, 0.6f * scale, 0, 0, alpha / 128.0f);
        return; // no ring objects are built to turn about the icon
    }
    // The summary is a shared global, so it is filled for this episode immediately before the two
    // values are read.
    Episode_Summarise(i, -1);
    const int32_t have = int32_t(gEpisodeSummary[kSumAchieved]);
    // The restricted route needs its own count.
    const int32_t need = RestrictedRoute_On() ? kRouteLabelNeed : int32_t(gEpisodeSummary[kSumPossible]);
    const char* name = gEpisodes && i < gEpisodeCount ? gEpisodes[i].nameText : nullptr;
    // Declared outside the branch because name may point into it until the print below.
    char key[12];
    if (!name) {
        std::snprintf(key, sizeof key, "YEAR%i", i + 1);
        name = BankText(key, "level");
    }
    char count[32];
    std::snprintf(count, sizeof count, "%i/%i", have, need);
    const bool reached = have >= need;
    HubPanel_Print(name, x, y + 0.1f * scale, 0.6f * scale, 0.6f * scale, entry->red, entry->green, entry->blue,
                   entry->alpha, kHubLineFactor);
    // The count turns from red to green once have reaches need.
    HubPanel_Print(count, x, y - 0.1f * scale, 0.75f * scale, 0.75f * scale, reached ? 15 : 255, reached ? 255 : 31, 15,
                   entry->alpha, kHubLineFactor);
    HubPanel_DrawIcon(kHubIconGoldBrick, x, y, 0.5f * scale, 0, 0, float(entry->alpha) / 128.0f);
}

// Nothing is drawn outside the hub levels, where the need is 0. In the bank, slot 1 needs 10, so
// three bricks print "3/10".
void LockLabel_Draw(void*, WorldTextEntry* entry, const float* position, float scale)
{
    if (!entry || !position)
        return;
    const int32_t hub = Hub_LevelNumber(gCurrentWorld ? gCurrentWorld->level : nullptr);
    const int32_t have = gGameRewards.goldBricks; // the locks count the gold bricks held
    char text[32];
    if (!LockLabel_Text(have, LockLabel_Need(hub, int32_t(entry->user1)), text, sizeof text))
        return;
    const float t2 = Clock();
    const float alpha = float(entry->alpha) * LabelPulse(t2);
    HubPanel_Print(text, position[0], position[1] - 0.1f * scale, 0.75f * scale, 0.75f * scale, 255, 31, 15,
                   uint8_t(alpha), kHubLineFactor);
    // One full turn is 65536 units and takes 4 seconds: one second into a turn the yaw is 16384, a
    // quarter turn.
    const int32_t yaw = int32_t(std::fmod(t2, 4.0f) * 0.25f * 65536.0f);
    HubPanel_DrawIcon(kHubIconGoldBrick, position[0], position[1], 0.5f * scale, yaw, 0, alpha / 128.0f);
}

// Handles one counter per call: lights the panel while a sales category is browsed, otherwise
// looks for a player at the counter. The shop opens only when the latch is clear, the delay has
// run out and the shop has the category.
void HubShop_PlayUpdate(WorldInfo* world, uint32_t pointMask, int32_t category)
{
    Shop* shop = world ? world->shop : nullptr;
    if (!shop)
        return;
    bool atCounter = false;
    const int32_t top = Menu_GetCurrentId();
    const bool browsing = shop->current && shop->current->IsSales();
    if (top == kMenuShop && !gPlayState.freePlay && gHubTravel.pendingLevel == -1 && browsing) {
        Hub_ShowPanelCounters(1.0f, 1);
    } else if (top == -1) {
        // Checked only with no menu open, so atCounter stays false under any menu, and a latch set
        // at that time is cleared below.
        atCounter = Players_OnTerrainFlags(pointMask, nullptr) != 0;
    }
    HubTriggerLatch& latch = gHub.triggers[kHubTriggerShop];
    if (!latch.latched) {
        // Counting down and opening are separate branches, so the frame that brings the delay to 0
        // does not open the shop; the next one can.
        if (latch.delay > 0.0f) {
            // The re-arm time stands still while the system menu is up.
            if (!(gAPIMenuFlow && gAPIMenuFlow->IsMenuActive()))
                latch.delay = latch.delay > Game_FrameTime ? latch.delay - Game_FrameTime : 0.0f;
        } else if (atCounter && category >= 0 && category < kShopSlots && shop->slots[category]) {
            Hint_Dismiss();
            Players_SnapshotCharacters(0);
            // The category is chosen before the menu goes up. Once the menu is on the stack the
            // counter check is skipped, which prevents a second push.
            Shop_SelectCategory(shop, category);
            Menu_Push(uint32_t(kMenuShop), -1);
        }
    } else if (!atCounter) {
        latch.latched = 0;
    }
}

// Binds the mask and category so that the function fits a handler slot, which passes only the
// world.
void YearHub_PlayUpdate(WorldInfo* world) { HubShop_PlayUpdate(world, kHubShopPointMask, kHubShopCategory); }
void OwlTower_PlayUpdate(WorldInfo* world) { HubShop_PlayUpdate(world, kOwlTowerPointMask, kOwlTowerCategory); }

void HubShop_EarlyUpdate(WorldInfo* world)
{
    if (world && world->shop)
        Shop_TickAll(world->shop);
}

void HubShop_DrawHud(WorldInfo* world)
{
    if (world && world->shop)
        Shop_DrawHud(world->shop);
}
