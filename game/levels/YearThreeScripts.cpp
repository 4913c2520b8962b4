/*
 * Drives the scripted set pieces of several levels: fading train walls, map markers, a timed hold
 * of two characters, a button prompt at a book, an upside-down maze view and a snowball fight.
 * Where a level has a start step, it looks up objects, characters, messages or areas by name and
 * keeps them in a global state, which the per-frame update then reads; the lookup therefore has to
 * run first, and again for a newly loaded level. A failed lookup leaves null or -1, and the
 * updates skip whatever depends on it. The map corridors need no lookup and build up their timers
 * frame by frame.
 */
#include "game/levels/YearThreeScripts.h"

#include "game/aiscript/AIGameConditions.h"
#include "game/aiscript/AIGameTables.h"
#include "game/camera/CharacterCamera.h"
#include "game/camera/GameCamera.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/characters/AreaPush.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/controls/GamePads.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/hud/WorldText.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTypes.h"
#include "game/hud/ButtonGlyphs.h"
#include "game/app/PlayFrame.h"
#include "game/basics/GameMaths.h"
#include "game/items/ThrownItems.h"
#include "game/characters/UseTargets.h"
#include "game/specials/KuboSpecial.h"
#include "game/levels/GameWorld.h"
#include "game/app/GameDrawing.h"
#include "game/chartypes/CharIcon.h"
#include "gameapi/ai/AILevelData.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/ry3d/ryspecial.h"
#include "gameapi/levels/LevelContainer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

const char* const kTrainWallNames[kTrainWalls] = {"DayTrainFade_1_INST_DIR_0_UNIQUE", "NightTrainFade1_INST_DIR_0",
                                                 "NightTrainFade2_INST_DIR_0", "NightTrainFade3_INST_DIR_0"};
const char* const kMarkedCharacter = "Pettle";

void* gTrainWalls[kTrainWalls] = {};
MapCorridorState gMapCorridor;

namespace {
constexpr uint32_t kCharMarkerBits = 3u << 16; // state bits 16 and 17 show the marker
constexpr float kStillInput = 0.1f;

// The scroll under the character's icon, at the marker point.
void DrawMarker(const CharacterInstance* c, const float* at, float alpha)
{
    Game_DrawSceneSpecialAlpha(gCurrentWorld, "scroll_icon", at[0], at[1] - 0.025f, at[2], 0.23f, alpha);
    CharIcon_Draw(c->typeId, 0, at[0], at[1], 0.09f, alpha, 0);
}
} // namespace

// Linear ramp between the two distances: dz 1.15 gives (1.15 - 1.0) / 0.3, about 0.5. At 1.0 or
// less the result is 0, and that includes negative dz, when the camera has passed the wall's z.
float Train_WallAlpha(float dz)
{
    if (dz > kTrainWallClear)
        return 1.0f;
    const float a = (dz - kTrainWallGone) / (kTrainWallClear - kTrainWallGone);
    return a >= 1.0f ? 1.0f : a > 0.0f ? a : 0.0f;
}

namespace {

SceneObject* AsSceneObject(void* wall) { return static_cast<SceneObject*>(wall); }

// A wall is the level container's scene object of that name, in any case.
SceneObject* FindWall(WorldInfo* world, const char* name)
{
    // A null world, container or name, or a manager of another type, gives a null list here, so
    // the loop below is skipped and the wall counts as absent.
    auto* objects = world && world->container && name
                        ? dynamic_cast<SceneObjectManager*>(LevelContainer_GetManager(world->container,
                                                                                      kManagerSceneObject))
                        : nullptr;
    for (SceneObject* o = objects ? objects->first : nullptr; o; o = o->next) {
        const char* text = o->GetName();
        if (text && RyStrICmp(text, name) == 0)
            return o;
    }
    return nullptr;
}

// The wall's position and the x of its special's bounding box's maximum corner.
void PlaceOf(SceneObject* o, float* at, float* maxX)
{
    float position[4]; // the placeable writes four values
    o->GetPosition(position);
    std::memcpy(at, position, 3 * sizeof(float));
    // Zeroed first because a wall without a valid special skips the box query; its maxX is then 0
    // and the caller measures from the plain position.
    float lo[3] = {}, hi[3] = {};
    if (o->HasValidSpecial())
        PlaceableInstance_GetBoundingBox(o, lo, hi);
    *maxX = hi[0];
}

void SetAlpha(SceneObject* o, float alpha)
{
    // Clamped before the cast, since converting a float outside 0 to 255 to a byte is undefined.
    // The fraction is dropped: 0.5 becomes 127.
    const float a = alpha * 255.0f;
    o->drawn.opacity = a >= 255.0f ? 255 : a > 0.0f ? uint8_t(a) : 0;
}

// Player 1's camera; false without one (nothing fades).
bool CameraPosition(float* at)
{
    const GameCamera* cam = GameCam_ForCharacter(PlayerSlots[0]);
    if (!cam)
        return false;
    at[0] = cam->output[12], at[1] = cam->output[13], at[2] = cam->output[14];
    return true;
}

} // namespace

void Train_Start(WorldInfo* world)
{
    // These are borrowed pointers that the update dereferences each frame, so they are valid only
    // as long as the level's scene objects are. Slots without a match become null, which also
    // clears the previous level's entries.
    for (int32_t i = 0; i < kTrainWalls; ++i)
        gTrainWalls[i] = FindWall(world, kTrainWallNames[i]);
}

void Train_PlayUpdate(WorldInfo*)
{
    float camera[3];
    if (!CameraPosition(camera))
        return;
    SceneObject* chosen = nullptr;
    float best = 1e9f, chosenZ = 0.0f;
    for (void* wall : gTrainWalls) {
        if (!wall)
            continue;
        SceneObject* o = AsSceneObject(wall);
        // Every wall goes back to visible and opaque before one is chosen. Without this, a wall
        // faded or hidden last frame would stay that way once the camera is nearer to another.
        o->SetVisible(1);
        SetAlpha(o, 1.0f);
        float at[3], maxX;
        PlaceOf(o, at, &maxX);
        // Nearness is judged along x alone, from the wall's x plus half its box's maximum x: a
        // wall at 10 with a maximum of 4 is measured from 12. On a tie the earlier wall in the
        // table stays chosen.
        const float d = std::fabs(camera[0] - (at[0] + 0.5f * maxX));
        if (d < best) {
            best = d;
            chosen = o;
            chosenZ = at[2];
        }
    }
    if (!chosen)
        return;
    // Only the wall chosen by x is faded, and its fade depends on z alone, so the other walls stay
    // opaque however close the camera is to them.
    const float alpha = Train_WallAlpha(chosenZ - camera[2]);
    SetAlpha(chosen, alpha);
    if (alpha <= 0.0f)
        chosen->SetVisible(0);
}

void MapCorridor_DrawHud(WorldInfo*)
{
    MapCorridorState& st = gMapCorridor;
    const CharacterInstance* p1 = PlayerSlots[0];
    // A player 1 without a control record reads as stick 0 and so counts as standing still, while
    // an empty slot resets the timer. Any stick value above 0.1 restarts the wait from zero.
    if (p1 && (p1->typeBlock.control ? p1->typeBlock.control->stickMagnitude : 0.0f) <= kStillInput)
        st.standStill += Game_FrameTime;
    else
        st.standStill = 0.0f;
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i) {
        CharacterInstance* c = &gCharacterInstances[i];
        if (!(c->stateFlags & kCharActive))
            continue;
        int32_t slot = -1;
        // The slot found here indexes st.fades, which has eight entries, so kMaxPlayers must not
        // exceed eight.
        for (int32_t k = 0; k < kMaxPlayers; ++k)
            if (PlayerSlots[k] == c)
                slot = k;
        // Characters outside the player slots need the marked name somewhere in their list name,
        // matched with case. They skip the fade and are drawn at the full 0.99 from the first
        // frame.
        if (slot < 0 && !(c->entry && std::strstr(c->entry->name, kMarkedCharacter)))
            continue;
        float alpha = kMarkerMaxAlpha;
        if (slot >= 0) {
            float& fade = st.fades[slot];
            // Characters carry no marker fade of their own: the stand-still fade applies.
            if (st.standStill >= kMarkerStandStill || (c->stateFlags & kCharMarkerBits)) {
                // At 0.5 per second a full fade takes two seconds: with 0.1 s frames each step is
                // 0.05, so 20 frames. The stored value can overshoot 0 or 1 by one step, which is
                // why alpha is clamped separately below.
                if (fade < 1.0f)
                    fade += kMarkerFadeRate * Game_FrameTime;
            } else if (fade > 0.0f) {
                fade -= kMarkerFadeRate * Game_FrameTime;
            }
            alpha = std::clamp(fade, 0.0f, kMarkerMaxAlpha);
        }
        const float at[3] = {c->typeBlock.screenPoint[0], c->typeBlock.screenPoint[1] + 0.3f,
                             c->typeBlock.screenPoint[2]};
        DrawMarker(c, at, alpha);
    }
}

const char* const kMapItemType = "MagicMap";

namespace {

// Busy: an ability that keeps the hands (bit 22), the map actions (122 and
// 123) or a gizmo in use.
bool MapHolderBusy(CharacterInstance* c)
{
    constexpr uint64_t kBusyAbility = 1ull << 22;
    const int16_t action = c->typeBlock.action.id;
    return (Character_GetAbilityMask(c) & kBusyAbility) || action == 122 || action == 123 ||
           Character_GetUsedGizmo(c) != nullptr;
}

} // namespace

void MapCorridor_PlayUpdate(WorldInfo* world)
{
    CharacterInstance* p1 = PlayerSlots[0];
    // Taking the map out is retried each frame, so it comes back by itself once whatever kept the
    // player busy ends. A missing item type or a player not carrying the map simply leaves no slot
    // to use.
    if (AIGame_IsAlive(p1) && !MapHolderBusy(p1)) {
        const ItemType* map = ItemType_FindByName(world, kMapItemType);
        if (ItemSlot* slot = map ? Character_FindCarriedItem(p1, map) : nullptr)
            Character_TakeOutItem(p1, slot, 0, 1, 0);
    }
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i) {
        CharacterInstance* c = &gCharacterInstances[i];
        if (!(c->stateFlags & kCharActive))
            continue;
        // Active characters only; the others keep their old marks. The bits that force a player's
        // marker to fade in are in stateFlags, a different field, and are not touched here.
        c->markerThingOn = 0;
        c->secondFlags &= ~kCharSecondMapMarked;
    }
}

const char* const kUnderwaterHero = "dovantournament2";
const char* const kUnderwaterRival = "rivaltournament2";
UnderwaterState gUnderwater;

namespace {
void HoldBoth(bool lowerBound)
{
    const float t = gPlayFrame.levelPlayTime;
    // Both characters must be present or neither is held. lowerBound leaves out t = 0, a frame on
    // which the cave variant still writes -1.5.
    if (!gUnderwater.hero || !gUnderwater.rival || !(t < kUnderwaterHold) || (lowerBound && !(t > 0.0f)))
        return;
    // The timer is the remaining hold as a negative number: at t = 0.5 it is -1.0, and it climbs
    // towards 0 as t nears 1.5. From then on it is no longer written.
    gUnderwater.hero->holdTimer = t - kUnderwaterHold;
    gUnderwater.rival->holdTimer = t - kUnderwaterHold;
}
} // namespace

void Underwater_BeginPlay(WorldInfo*)
{
    gUnderwater.hero = GameHook_Call(gLevelAISystem, kUnderwaterHero);
    gUnderwater.rival = GameHook_Call(gLevelAISystem, kUnderwaterRival);
}

void Underwater_PlayUpdate(WorldInfo*) { HoldBoth(true); }
// Works on the same gUnderwater pair as the underwater task, so that pair must be filled for the
// cave too, or nothing is held.
void Cave_PlayUpdate(WorldInfo*) { HoldBoth(false); }

const char* const kBiteBookForms[2] = {"transform_a", "transform_b"};
BiteBookState gBiteBook;

void BiteBook_BeginPlay(WorldInfo*)
{
    gBiteBook.book = GameHook_Call(gLevelAISystem, "book");
    gBiteBook.canBeKilled =
        KUBOMessageSys::FindOrCreateMessage(KUBOMessageSys::Get(), nullptr, "BookCanBeKilled", 0, nullptr);
}

void BiteBook_PlayUpdate(WorldInfo*)
{
    const BiteBookState& st = gBiteBook;
    // The comparison is exact: any value other than 1.0, even a larger one, turns the prompt off.
    if (!st.book || !st.canBeKilled || st.canBeKilled->value != 1.0f)
        return;
    constexpr uint32_t kLivePlayer = 0x202;
    CharacterInstance* nearest = nullptr;
    // Starting from the squared range makes the nearest search do the range test as well. A
    // squared 0.6 is a distance of about 0.77, and height is ignored.
    float best = kBiteBookRangeSq;
    for (CharacterInstance* c : PlayerSlots) {
        // Both bits of the mask have to be set; a plain nonzero test would accept a character with
        // just one of them.
        if (!c || (c->stateFlags & kLivePlayer) != kLivePlayer)
            continue;
        const float dx = c->position[0] - st.book->position[0], dz = c->position[2] - st.book->position[2];
        const float d = dx * dx + dz * dz;
        if (d < best) {
            best = d;
            nearest = c;
        }
    }
    if (!nearest)
        return;
    const CharListEntry* e = nearest->entry;
    const bool transformed =
        e && (std::strstr(e->name, kBiteBookForms[0]) || std::strstr(e->name, kBiteBookForms[1]));
    // A type with this named ability gets no prompt unless its name shows one of the two
    // transformed forms. A character without an entry or params passes this test and does get the
    // prompt.
    if (e && e->params && (e->params->namedAbilities & (1u << 2)) && !transformed)
        return;
    char text[kWorldTextChars + 1] = {};
    if (!ButtonGlyph_Substitute("[SPECIAL]", text, sizeof text, 2))
        return;
    const float at[3] = {nearest->position[0], nearest->position[1] + 0.35f, nearest->position[2]};
    WorldTextRequest r;
    r.text = text;
    r.position = at;
    r.size = r.endSize = 2.0f;
    r.flags = 0x87;
    r.style = 4;
    // Opacity grows as the squared distance falls: at 0.5 it is 0.1 * 550 = 55, and it reaches 255
    // at about 0.136, some 0.37 units away. The cap comes before the cast so that closer distances
    // cannot overflow the byte.
    r.colour[3] = uint8_t(std::min(255.0f, std::fabs(best - kBiteBookRangeSq) * 550.0f));
    WorldText_Add(&r);
}

const char* const kMazeInArea = "topsyturvy1_in";
const char* const kMazeOutArea = "topsyturvy1_out";
MazeState gMaze;

namespace {

int32_t AreaIndex(WorldInfo* world, const char* name)
{
    AILevelData* data = world ? world->aiData : nullptr;
    AIConvexArea* area = data ? AILevelData_FindArea(data, name) : nullptr;
    return area ? AILevelData_GetAreaIndex(data, area) : -1;
}

// The mask has one bit per area index. The range check turns a missing area (-1) into "not inside"
// and prevents an undefined shift by a negative or too large count.
bool InArea(const CharacterInstance* c, int32_t area) { return area >= 0 && area < 64 && ((c->areaMask >> area) & 1u); }

void SetTopsyTurvy(GameCamera* camera, bool on)
{
    if (!camera)
        return;
    if (on)
        camera->flags |= kCamFlagTopsyTurvy;
    else
        camera->flags &= ~kCamFlagTopsyTurvy;
}

} // namespace

void Maze_BeginPlay(WorldInfo* world)
{
    gMaze.inArea = AreaIndex(world, kMazeInArea);
    gMaze.outArea = AreaIndex(world, kMazeOutArea);
}

void Maze_PlayUpdate(WorldInfo*)
{
    const CharacterInstance* p1 = PlayerSlots[0];
    if (!p1 || !p1->typeBlock.control)
        return;
    MazeState& m = gMaze;
    const bool in = InArea(p1, m.inArea);
    const bool out = InArea(p1, m.outArea);
    // The latch remembers that the "in" area came first. Going from "in" to "out" keeps state 1,
    // but entering "out" from elsewhere finds latch 0 and the view stays upright. A single frame
    // outside both areas clears the latch, and where the areas overlap "in" wins.
    if (in) {
        m.latch = 1;
        m.state = 1;
    } else if (out) {
        m.state = m.latch;
    } else {
        m.latch = 0;
        m.state = 0;
    }
    const bool on = m.state == 1;
    // Written every frame rather than on a change, so a camera that newly becomes player 1's takes
    // on the current state at the next update.
    SetTopsyTurvy(GameCam_ForCharacter(p1), on);
    // The two default records: the first two of the main block.
    for (int32_t i = 0; gGameCamDefault && i < 2; ++i)
        SetTopsyTurvy(&gGameCamDefault[i], on);
}

const char* const kSnowFightEndMessage = "SnowFightEnd";
const char* const kInIglooMessage = "InIgloo";
const char* const kSnowballSpecial = "item_snowball_big";
const char* const kIglooStartSpecial = "igloo_start_terr";
const char* const kSnowFightLocator = "start";
const char* const kIglooCharacter = "igloo";
SnowFightState gSnowFight;

namespace {

bool Shown(KuboSpecial* special) { return special && special->object && special->object->IsVisible(); }

} // namespace

void SnowFight_BeginPlay(WorldInfo* world)
{
    SnowFightState& st = gSnowFight;
    // The reset must come before the search below, which runs only while igloo is null: a pointer
    // left from an earlier visit would stop it at once and stay in use.
    st = SnowFightState{};
    KUBOMessageSys* messages = KUBOMessageSys::Get();
    st.end = KUBOMessageSys::FindOrCreateMessage(messages, nullptr, kSnowFightEndMessage, 0, nullptr);
    st.inIgloo = KUBOMessageSys::FindOrCreateMessage(messages, nullptr, kInIglooMessage, 0, nullptr);
    SpecialSystem* specials = world ? world->specialSystem : nullptr;
    st.snowball = specials ? SpecialSystem_FindSpecial(specials, kSnowballSpecial, 0) : nullptr;
    st.iglooStart = specials ? SpecialSystem_FindSpecial(specials, kIglooStartSpecial, 0) : nullptr;
    AILevelData* data = world ? world->aiData : nullptr;
    st.locator = data ? AILevelData_FindLocator(data, kSnowFightLocator) : nullptr;
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount && !st.igloo; ++i) {
        CharacterInstance* c = &gCharacterInstances[i];
        // Takes the first character with any of the state bits set whose list name contains the
        // word; later matches are ignored.
        if ((c->stateFlags & kCharStateMask) && c->entry && std::strstr(c->entry->name, kIglooCharacter))
            st.igloo = c;
    }
}

void SnowFight_PlayUpdate(WorldInfo*)
{
    SnowFightState& st = gSnowFight;
    if (st.igloo) {
        if (st.snowball)
            st.snowball->SetMatrix(st.igloo->model);
        if (st.igloo->entry && st.igloo->entry->params)
            st.igloo->entry->params->flags &= ~(1u << 31);
    }
    // Hiding the snowball makes Shown false, so this block runs once and not again unless
    // something shows the snowball anew. Its matrix goes on following the igloo character
    // meanwhile.
    if (Shown(st.snowball) && st.inIgloo && st.inIgloo->value > 0.0f) {
        st.snowball->flags &= ~1u;
        st.snowball->SetVisible(0);
        if (st.snowball->IsAnimFlag24() == 1 && st.snowball->IsAnimRunning())
            st.snowball->SetAnimRunning(0);
    }
    // A missing end message counts as a finished fight, so no player is pushed without one. The
    // start special is hidden just once, by the same Shown test.
    if (!st.end || st.end->value >= 1.0f) {
        if (Shown(st.iglooStart)) {
            st.iglooStart->SetVisible(0);
            st.iglooStart->SetAnimFlag24(1);
        }
        return;
    }
    if (!st.locator)
        return;
    float at[3];
    st.locator->GetPosition(at);
    for (CharacterInstance* c : PlayerSlots) {
        if (!AIGame_IsAlive(c))
            continue;
        const float dx = c->position[0] - at[0], dy = c->position[1] - at[1], dz = c->position[2] - at[2];
        // The test uses full 3D distance against 0.8 squared, 0.64: offsets of 0.4 in x and 0.6 in
        // z give 0.52 and push, while 0.6 and 0.6 give 0.72 and do not. The effect's own radius of
        // 2.0 is larger than this trigger range, and each player in range gets a separate call.
        if (dx * dx + dy * dy + dz * dz < kSnowFightPushRange * kSnowFightPushRange)
            Characters_ApplyAreaEffect(at, kSnowFightPushRadius, nullptr, nullptr, c, nullptr, 0,
                                       kSnowFightPushStrength, kAreaPushVertical);
    }
}

void SnowFight_Exit(WorldInfo*) { ThrownItem_SetFlightSpeed(-1.0f); }
