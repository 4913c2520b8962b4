#include "game/actions/CharFacing.h"
#include "game/characters/ControlSwap.h"
#include "game/builder/BuilderStartPoints.h"
#include "game/builder/BuilderSupport.h"
#include "game/builder/BuilderSurface.h"
#include "game/builder/BuilderUndo.h"
#include "game/builder/BuilderPlayerServices.h"

#include "game/builder/BuilderHud.h"
#include "game/builder/BuilderLevelFile.h"
#include "game/builder/BuilderPages.h"
#include "game/builder/BuilderMarkers.h"
#include "game/builder/BuilderPalette.h"
#include "game/builder/BuilderPalettePage.h"
#include "game/builder/BuilderPlacement.h"
#include "game/builder/BuilderPlayerUpdate.h"
#include "game/builder/BuilderTutorial.h"
#include "game/builder/BuilderCarry.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderFind.h"
#include "game/items/ItemTypes.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharCollection.h"
#include "game/characters/CharacterPredicates.h"
#include "game/builder/BuilderPieces.h"
#include "ry2api/ry3d/ryspecial.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSfx.h"
#include "game/camera/CameraUtilities.h"
#include "gameapi/cutscene/CameraCopies.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "gameapi/gui/GUITextPrint.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/front-end/FrontEndSteps.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoSocket.h"
#include "game/specials/KuboSpecial.h"
#include "game/basics/GameRandom.h"
#include "game/transitions/Fade.h"
#include "gameapi/scene/SceneObject.h"
#include "game/levels/GameWorld.h"

#include <algorithm>

namespace {

RyPadRecord* EnginePad(CharacterInstance* c)
{
    return c && c->typeBlock.control ? c->typeBlock.control->engineRecord : nullptr;
}
GameCamera* PlayerCamera(const CharacterInstance* c) { return GameCam_Get(c && c->playerIndex >= 0 ? c->playerIndex : 0); }




// The character list entry of a list index (null outside the list).
const CharListEntry* ListEntry(int32_t character)
{
    return gCharList && character >= 0 && character < gCharListCount ? &gCharList[character] : nullptr;
}






} // namespace

bool Builder_ProjectToView(int32_t player, const float* point, float* out)
{
    VirtualSplitScreen* s = Framework_GetSplitScreen();
    if (!s || VirtualSplitScreen_GetPlayerSlot(s, player) < 0)
        return false;
    out[0] = out[1] = out[2] = 0.0f;
    VirtualSplitScreen_ProjectToPlayerView(s, player, point, out);
    return true;
}

// Menus open over the character's head in its player's view; without a
// view they open at the screen's centre.
void Builder_MenuPoint(CharacterInstance* c, float* out)
{
    out[0] = out[1] = out[2] = 0.0f;
    if (!c || c->playerIndex < 0)
        return;
    const float top = c->entry ? c->entry->top : 0.5f;
    const float point[3] = {c->position[0], c->position[1] + top, c->position[2]};
    float screen[3];
    if (Builder_ProjectToView(c->playerIndex, point, screen))
        std::copy(screen, screen + 3, out);
}
bool Builder_YawLocked(CharacterInstance* c) { return c && Character_YawLocked(c); }
// The creature's AI settings from its piece: the two option values, the
// hold-back bit of the second flag word and, with a level AI object of its
// name, both brains on that object.
void Builder_ConfigureCreature(CharacterInstance* c, float movement, float reaction, bool holdBack, void* object)
{
    if (!c)
        return;
    c->aiOptions[0] = movement;
    c->aiOptions[1] = reaction;
    if (holdBack)
        c->aiFlagWords[1] |= kCreatureHoldBack;
    if (object) {
        c->aiFlagWords[0] = (c->aiFlagWords[0] | kCreatureFollowsObject) & ~kCreatureOwnBrain;
        c->aiBrainObjects[0] = c->aiBrainObjects[1] = object;
    }
}
const char* Builder_IconName(const BuilderIconHandle* icon)
{
    if (!icon)
        return nullptr;
    const RyHSpecial h{static_cast<RyGScene*>(icon->scene), static_cast<RySpecial*>(icon->special)};
    return RySpecialGetName(&h);
}
int32_t Builder_OfferedTemplateEntries(BuilderEditor* b, WorldInfo*, int32_t menu, void* selected)
{
    BuilderEntryList list;
    list.selected = selected;
    return Builder_TemplateEntries(b, menu, &list, -1, -1);
}
int32_t Builder_ActionAllowsUse(CharacterInstance* c) { return c ? Character_ActionAllowsUse(c) : 0; }
int32_t Builder_RestHeight(BuilderEditor* b, GizmoBase* g, const float* pivot, uint16_t yaw)
{
    return Builder_FindRestHeight(b, g, pivot, yaw, 0);
}
// The key frame of the playing animation in seconds; a key frame at 0 (or an
// animation without game data or frame rate) does not count.
float Builder_KeyFrameTime(CharacterInstance* c, int32_t keyFrame)
{
    if (!c || !c->record)
        return -1.0f;
    const int32_t action = c->animation.current;
    const float frame = CharDef_GetAnimKeyFrame(c->record, action, keyFrame);
    const float rate = CharDef_GetAnimFrameRate(c->record, action);
    return frame > 0.0f && rate > 0.0f ? frame / rate : -1.0f;
}
int32_t Builder_ItemIndexByName(WorldInfo* w, const char* name)
{
    const ItemType* type = name ? ItemType_FindByName(w, name) : nullptr;
    return type ? ItemType_GetIndex(w, type) : -1;
}

// The definition's three locomotion speeds, slowest first (its tiptoe,
// walk and run speeds).
void Builder_Speeds(CharacterInstance* c, float out[3])
{
    const CharacterParams* params = c && c->entry ? c->entry->params : nullptr;
    out[0] = params ? params->tiptoeSpeed : 0.0f;
    out[1] = params ? params->walkSpeed : 0.0f;
    out[2] = params ? params->runSpeed : 0.0f;
}
float Builder_StickMagnitude(CharacterInstance* c)
{
    return c && c->typeBlock.control ? c->typeBlock.control->stickMagnitude : 0.0f;
}
uint32_t Builder_PadPressed(CharacterInstance* c)
{
    return c && c->typeBlock.control ? c->typeBlock.control->requested : 0;
}
// The pad's held buttons and left stick in the builder's held bits: the
// directions, circle and square (also raise and lower), and the two
// variant-cycling buttons as the rotate pair.
uint32_t Builder_PadHeld(CharacterInstance* c)
{
    const GamePadState* pad = c ? c->typeBlock.control : nullptr;
    if (!pad)
        return 0;
    const uint32_t buttons = pad->words[1];
    const uint32_t directions = buttons | pad->leftDirections;
    struct Row {
        uint32_t mask;
        uint32_t bits;
    };
    const Row rows[] = {
        {directions & kPadUp, kBuilderHeldForward},
        {directions & kPadDown, kBuilderHeldBack},
        {directions & kPadLeft, kBuilderHeldLeft},
        {directions & kPadRight, kBuilderHeldRight},
        {buttons & gBuilderButtonMasks[1], kBuilderHeldCircle | kBuilderHeldRaise},
        {buttons & gBuilderButtonMasks[2], kBuilderHeldSquare | kBuilderHeldLower},
        {buttons & gBuilderCycleMasks[0], kBuilderHeldRotateLeft},
        {buttons & gBuilderCycleMasks[1], kBuilderHeldRotateRight},
    };
    uint32_t held = 0;
    for (const Row& r : rows)
        if (r.mask)
            held |= r.bits;
    return held;
}
CharacterInstance* Builder_PlayerCharacter(int32_t slot)
{
    return slot >= 0 && slot < kBuilderPlayers ? PlayerSlots[slot] : nullptr;
}

bool Builder_HasAnim(CharacterInstance* c, int32_t anim)
{
    return c && c->record && anim >= 0 && CharDef_HasAnim(c->record, anim) != 0;
}
// The builder's animation becomes the one the character's action plays; a
// role without an animation leaves the character's own.
void Builder_PlayAnim(CharacterInstance* c, int32_t anim)
{
    if (c && anim >= 0)
        c->typeBlock.action.animation = static_cast<int16_t>(anim);
}
int32_t Builder_AnimLoops(CharacterInstance* c, int32_t anim)
{
    return c && c->record && anim >= 0 ? CharDef_GetAnimFlag17(c->record, anim) : 0;
}
// The whole animation in seconds, its blend-out taken off.
float Builder_AnimTime(CharacterInstance* c, int32_t anim)
{
    return c ? CharDef_GetAnimTime(c->typeId, anim, 0, 0, 1) : 0.0f;
}
float Builder_AnimZSpeed(CharacterInstance* c, int32_t anim)
{
    return c && c->record && anim >= 0 ? CharDef_GetAnimZSpeed(c->record, anim) : 0.0f;
}
int32_t Builder_CurrentAnim(CharacterInstance* c) { return c ? c->animation.current : -1; }
// A creature stands on its pivot: its origin sits its list entry's bottom above it.
float Builder_CharacterHeightOffset(int32_t character)
{
    const CharListEntry* e = ListEntry(character);
    return e ? e->bottom : 0.0f;
}
uint32_t Builder_CharacterFlags(int32_t character)
{
    const CharListEntry* e = ListEntry(character);
    return e ? e->entryFlags : 0u;
}
// A piece's character locks it until progress makes the type available to
// any player; an id the character list does not define locks nothing.
int32_t Builder_CharacterAvailable(int32_t character)
{
    const bool defined = gCharList && character >= 0 && character < gCharListCount && gCharList[character].name[0];
    return !defined || CharType_IsAvailable(character, -2, 0) != 0;
}
// The pieces of every menu that the character's builder class may place.
int32_t Builder_PieceCount(BuilderEditor* b, WorldInfo* w, CharacterInstance* c)
{
    const uint32_t cls = Builder_CharacterClassWord(c);
    return Builder_PlacedPieces(b, w, kBuilderEveryMenu, cls, nullptr, -1, -1);
}
// The name lives until the next call; the HUD prints it at once.
const char* Builder_DisplayName(CharacterInstance* c)
{
    static char buffer[64];
    return c ? Character_GetDisplayName(-1, c, buffer, sizeof buffer, 0) : nullptr;
}
// The build action's clock waits while the character has an animation for
// its action and the controller has no frame of it yet.
bool Builder_AnimHasFrame(CharacterInstance* c)
{
    if (!c || !c->record)
        return true;
    const int32_t action = c->typeBlock.action.id;
    return !CharDef_HasAnim(c->record, action) || CharAnim_GetFramePtr(&c->animation, action, 1, 1);
}
GizmoBase* Builder_SocketLinked(GizmoBase* socket)
{
    auto* s = dynamic_cast<GizmoSocket*>(socket);
    return s ? s->linked : nullptr;
}
// The block the load step filled: the save block when one is handed over, else the builder's.
int32_t Builder_BuildFromBlock(BuilderEditor* b, WorldInfo* w)
{
    const auto* block = b->saveBlock ? static_cast<const uint8_t*>(b->saveBlock) : b->blockBuffer;
    return Builder_BuildLevelFromBlock(b, w, block, b->imageBuffer);
}
// The world's special objects: all; shown ones (flag 0x2, with a scene object)
// whose object is linked into the animated instances; shown ones; those whose
// object knows its lighting zone.
void Builder_CountSpecials(WorldInfo* w, int32_t out[4])
{
    out[0] = out[1] = out[2] = out[3] = 0;
    SpecialSystem* system = w ? w->specialSystem : nullptr;
    if (!system)
        return;
    for (KuboSpecial* s = system->specials.First(); s; s = CSListHeader<KuboSpecial>::Next(s)) {
        ++out[0];
        const SceneObject* object = s->object;
        if ((s->flags & kSpecialSaveMatrix) && object) {
            ++out[2];
            if (object->instance)
                ++out[1];
        }
        if (object && (object->drawn.zoneWord & 0xFFFFu) != 0xFFFFu)
            ++out[3];
    }
}
int32_t Builder_Loading() { return gGameLoading; }

BuilderPlayerServices gBuilderPlayerServices;

int32_t Builder_AnimId(int32_t role)
{
    // The definitions' walk, jog and run speeds are their tiptoe, walk and run
    // ones, and a carried piece is held as the heavy carry holds its load.
    static constexpr const char* kNames[kBuilderAnimCount] = {
        "idle", "tiptoe", "walk", "run", "supercarry_idle", "supercarry_walk", "supercarry_pickup", "supercarry_putdown",
    };
    return role >= 0 && role < kBuilderAnimCount ? CharAnim_FindActionByName(kNames[role]) : -1;
}

void Builder_Sound(int32_t sound)
{
    // The builder's sounds are heard by every player.
    if (sound != -1)
        GameSfx_Play(sound, nullptr, 0xFFFFFFFFu);
}

void Builder_Rumble(CharacterInstance* character, int32_t frames)
{
    if (RyPadRecord* pad = EnginePad(character))
        GamePad_RumbleFrames(pad, frames);
}

void Builder_Refuse(CharacterInstance* character, bool sound)
{
    if (sound)
        Builder_Sound(71);
    const int32_t r = static_cast<int32_t>(Game_Random());
    Builder_JoltCamera(character, r > 32767 ? 0.2f : -0.2f);
}

void Builder_JoltCamera(CharacterInstance* character, float amount)
{
    GameCam_Jolt(PlayerCamera(character), amount, 0, nullptr);
}

void Builder_BlendCamera(CharacterInstance* character, float seconds)
{
    GameCam_StartBlend(PlayerCamera(character), seconds, 0.0f, 1);
}
