/*
 * Runs the pullable switches: their loading and saving, their state machine, their outputs and the
 * characters that pull them. A character near a use point takes a switch, which sets its held
 * flag; when the pull reaches its hit frame the switch starts moving down, and PostUpdate then
 * carries it through held down and returning, or leaves it down. The two sides meet only in the
 * switch's state and switchFlags, so either can end the pull by dropping the held flag. Origin,
 * anchor and use point are derived from where the set's objects stand and must be measured again
 * after these move.
 */
#include "game/gizmos/GizmoSwitch.h"
#include "game/gizmos/GizmoGround.h"
#include "game/gizmos/GizmoSwitchStep.h"

#include "game/builder/BuilderPieces.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoAnimSets.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoGameAnims.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/app/GameDrawing.h"
#include "game/basics/GameMaths.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "game/sound/GameSfx.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

namespace {
// Bit 0x40 of the piece's flag byte marks a multi-position switch piece.
constexpr uint32_t kPieceMultiSwitch = 0x40;
// A switch object keeps its file's 16-bit extra value in its own record.
constexpr uint32_t kSwitchObjectRecord = 8;
// SaveData writes the layout LoadData reads at version 5. A change to the fields written needs a
// higher number here and a matching branch there, or older data is read out of step.
constexpr uint32_t kSwitchSectionVersion = 5;

} // namespace

// Stays -1 until GizSwitch_Register runs; lookups test for that and then find no manager, hence no
// switch.
int32_t gGizSwitchType = -1;

namespace {
// Visits in list order and skips gizmos that are not switches; a null manager visits nothing.
// Saved progress relies on this order, as its entries are matched to switches by count alone.
template <typename Visit>
void ForEachSwitch(GizmoManager* m, Visit visit)
{
    for (GizmoBase* g = m ? m->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* s = dynamic_cast<GizSwitch*>(g))
            visit(s);
}

// A sound of -1 means the switch has none.
void PlaySound(GizSwitch* sw, int16_t sound)
{
    if (sound != -1)
        GameSfx_PlaySoundDefault(sound, sw->position, 0xFFFFFFFFu);
}

// Brings the play state up to date before reading the playing flag. A switch without a set counts
// as not playing.
bool SetPlaying(GizSwitch* sw)
{
    if (!sw->animSet)
        return false;
    GameAnimSet_UpdatePlayState(sw->animSet);
    return (sw->animSet->flags & kGameAnimSetPlaying) != 0;
}

// The set's centre at its start frame; false without one.
bool StartCentre(GameAnimSet* set, float* out) { return GameAnimSet_GetAveragePosition(set, out, 1, 1, 1, 0) == 1; }

// The set's centre at its start frame, else the switch position.
void MeasureOrigin(GizSwitch* sw)
{
    if (!sw->animSet || !StartCentre(sw->animSet, sw->objectOrigin))
        std::memcpy(sw->objectOrigin, sw->position, sizeof sw->objectOrigin);
    // The anchor has two meanings. With the centre at x 9.5 and the switch at x 10, a copy stores
    // the offset 0.5, while a switch without a template stores the centre 9.5 itself.
    // GizSwitch_UpdateUsePoint therefore starts from the position for copies and from the anchor
    // for the others.
    for (int i = 0; i < 3; ++i)
        sw->anchor[i] = sw->templateGizmo ? sw->position[i] - sw->objectOrigin[i] : sw->objectOrigin[i];
}

// A switch follows the scene object its link holds (the link in use).
bool Follows(const GizSwitch* sw) { return sw->objectLink && (sw->objectLink->linkFlags & kObjectLinkInUse); }

// The followed object's matrix, from a start matrix turned by the switch's y angle.
void FollowMatrix(GizSwitch* sw, float* m)
{
    Gizmo_MatrixFromAngles(m, 0, sw->angleY, 0);
    GizmoBase::GetObjectMatrix(sw, m, nullptr, false);
}

// The object-reference block of the switch's set; names are cut to 31.
void ReadObjects(GizSwitch* sw)
{
    for (const SwitchObjectRef& o : GizmoFile_ReadObjectRef(true)) {
        if (sw->animSet)
            GizSwitch_AddSetObject(sw->animSet, o);
        // Kept whether or not there is a set to take it. CloneGizmo copies this list, but saving
        // goes by the set.
        sw->objects.push_back(o);
    }
}

// Each named object's extra value, kept at the start of its record.
void WriteObjectExtra(GameAnimObj* object, void*)
{
    int16_t extra = 0;
    // The extra value is the first two bytes of the kSwitchObjectRecord bytes each object carries;
    // copying bytes asks nothing of the record's type or alignment.
    std::memcpy(&extra, object->userData, sizeof extra);
    GizmoFile_WriteS16(extra);
}

// The set as it stands: objects the level lacked when it was read are not in it
// and are not written again.
void WriteObjects(const GizSwitch* sw)
{
    int32_t version = static_cast<int32_t>(kSwitchSectionVersion);
    GizmoFile_WriteAnimSets(sw->animSet, WriteObjectExtra, &version);
}

void WriteFlag(uint32_t flags, uint32_t bit) { GizmoFile_WriteS8((flags & bit) ? 1 : 0); }
} // namespace

// The switch owns its animation set, so a set must not be shared between a template and its
// copies.
GizSwitch::~GizSwitch()
{
    if (animSet)
        GameAnimSet_Destroy(animSet);
}

// Indexes 0 to 2 report the down state, and from 3 up there is one output per position. Force
// skips only the IsOn test: the down outputs still need the visible flag.
uint32_t GizSwitch::GetOutput(int32_t index, int32_t force)
{
    if (!IsOn() && !force)
        return 0;
    // At position 1 index 4 reads 1 and the other position outputs read 0.
    if (index >= 3)
        return Position() + 3 == index ? 1 : 0;
    // Down needs the down flag: a restored down switch (state 0) and an
    // exhausted one (flag cleared on the way back) both read off.
    const bool down = (flags & kGizmoVisible) && (switchFlags & kSwitchDown) &&
                      ((switchFlags & kSwitchExhausted) || state == kSwitchDownForGood || state == kSwitchHeldDown);
    switch (index) {
    case 0:
        return down ? 1 : 0;
    case 1:
        return down && (switchFlags & kSwitchPulledGood) ? 1 : 0;
    case 2:
        return down && (switchFlags & kSwitchPulledEvil) ? 1 : 0;
    default:
        return 0;
    }
}

// Numbered names share one static buffer, so the next such call overwrites the text; copy it to
// keep it. Index 3, which stands for position 0, reads "Output 1".
const char* GizSwitch::GetOutputName(int32_t index)
{
    static const char* const kNames[] = {"Down", "Down (Goodie)", "Down (Baddie)"};
    static char text[24];
    if (index < 0 || index >= GetNumOutputs())
        return nullptr;
    if (index < 3)
        return kNames[index];
    std::snprintf(text, sizeof text, "Output %d", static_cast<int>(index - 2));
    return text;
}

void GizSwitch::SetVisible(int32_t on)
{
    SetFlag(kGizmoVisible, on);
    if (animSet)
        GameAnimSet_ForEachObjectCall(animSet, on);
    // Comes after the call over the whole set, so that the choice between the two handles has the
    // last word.
    if (on)
        GizSwitch_ShowHandle(this);
}

// A switch with no builder piece, or a null switch, is not a multi-position piece.
bool GizSwitch_IsMultiSwitchPiece(const GizSwitch* sw)
{
    const auto* piece = sw ? static_cast<const BuilderPiece*>(sw->builderPiece) : nullptr;
    return piece && (piece->flags & kPieceMultiSwitch);
}

// Shows one handle at position 0 and the other at later positions. Both must be found in the set,
// otherwise neither is touched. Call it after each change of position.
void GizSwitch_ShowHandle(GizSwitch* sw)
{
    if (!sw || !sw->animSet || !GizSwitch_IsMultiSwitchPiece(sw))
        return;
    KuboSpecial* first = GameAnimSet_FindObjectByName(sw->animSet, "MultiSwich_Handle");
    KuboSpecial* second = GameAnimSet_FindObjectByName(sw->animSet, "MultiSwich_HandleB");
    if (!first || !second)
        return;
    const bool atStart = sw->Position() == 0;
    first->SetVisible(atStart ? 1 : 0);
    second->SetVisible(atStart ? 0 : 1);
}

// Puts the point useDistance behind the switch, on the ground. Angles are 16-bit with 0x10000 as a
// full turn, so adding 0x8000 is a half turn and the cast wraps it: 0xC000 becomes 0x4000.
void GizSwitch_UpdateUsePoint(GizSwitch* sw)
{
    const float behind[3] = {0.0f, 0.0f, sw->useDistance};
    RyVecRotateY(sw->usePoint, behind, static_cast<uint16_t>(sw->angleY + 0x8000));
    const float* base = sw->templateGizmo ? sw->position : sw->anchor;
    for (int i = 0; i < 3; ++i)
        sw->usePoint[i] += base[i];
    float normal[3] = {0.0f, 1.0f, 0.0f};
    const float ground = Gizmo_GroundBelow(sw->usePoint, 0.2f, normal);
    if (ground == kSwitchNoGround) {
        sw->usePoint[1] = 0.005f;
        return;
    }
    // The small lift keeps the point, and the marker drawn there, just above the ground found.
    sw->usePoint[1] = ground + 0.005f;
    Gizmo_NormalAngles(normal, &sw->groundAngle1, &sw->groundAngle2);
}

// Besides storing the state, does the work that belongs to entering it. State changes should go
// through here, or the animation, the sound and the held flag fall out of step.
void GizSwitch_SetState(GizSwitch* sw, uint16_t state)
{
    const uint16_t old = sw->state;
    sw->state = state;
    // Only a real change into moving down starts the animation and sound; setting the same state
    // again does not restart them.
    if (state == kSwitchMovingDown && old != kSwitchMovingDown) {
        if (sw->animSet) {
            GameAnimSet_Rewind(sw->animSet);
            // A positive downFrame stops the set partway and leaves the rest for the return. At 0
            // the whole animation plays on the way down.
            if (sw->downFrame > 0.0f)
                GameAnimSet_PlayToFrame(sw->animSet, sw->downFrame, sw->animSpeed, sw->animSpeed);
            else
                GameAnimSet_Play(sw->animSet, sw->animSpeed, 0, 0);
        }
        PlaySound(sw, sw->downSound);
    }
    // Dropping the held flag also ends the pull of a character still at the switch, at its next
    // RunPull.
    if (state == kSwitchDownForGood)
        sw->switchFlags &= ~kSwitchHeld;
}

void GizSwitch::Reset(WorldInfo*)
{
    // The origin comes first, because the use point of a switch without a template is built on the
    // anchor measured here.
    MeasureOrigin(this);
    GizSwitch_UpdateUsePoint(this);
    flags |= kGizmoActive | kGizmoVisible;
    switchFlags &= ~kSwitchExhausted;
    const uint8_t start = StartPosition();
    // The stored start counts from 1, and 0 means none. With four positions, start 3 gives
    // position 2, while 0 or 5 gives position 0.
    SetPosition8(start == 0 || start - 1 >= positionCount ? 0 : static_cast<uint8_t>(start - 1));
    GizSwitch_ShowHandle(this);
    switchFlags &= ~(kSwitchDown | kSwitchPulledGood | kSwitchPulledEvil);
    holdTimer = 0.0f;
    state = kSwitchReady;
}

// The reads follow the file's order, so each must happen even where its value is dropped. Versions
// below 5 lack some fields, which then keep the values the switch already had.
bool GizSwitch::LoadData(WorldInfo*, int32_t v)
{
    // Only versions 0 and 1 carry the name and position within this data.
    if (v <= 1) {
        std::memset(name, 0, sizeof name);
        if (!GizmoFile_ReadString(name))
            name[0] = 0;
        GizmoFile_ReadVec3(position);
    }
    angleY = GizmoFile_ReadU16();
    ReadObjects(this);
    char text[32];
    // An empty or unknown action name leaves pullAnim as it was.
    if (GizmoFile_ReadString(text) && text[0]) {
        const int32_t anim = CharAnim_FindActionByName(text);
        if (anim >= 0)
            pullAnim = anim;
    }
    animSpeed = GizmoFile_ReadFloat();
    useDistance = GizmoFile_ReadFloat();
    downFrame = GizmoFile_ReadFloat();
    holdTime = GizmoFile_ReadFloat();
    if (v <= 3) {
        // The older layout holds the count in 16 bits, of which the low byte is kept, and has no
        // main output position.
        positionCount = static_cast<uint8_t>(GizmoFile_ReadU16() & 0xFF);
    } else {
        positionCount = GizmoFile_ReadU8();
        mainOutputPosition = GizmoFile_ReadU8();
    }
    if (v >= 5) {
        const uint8_t start = GizmoFile_ReadU8();
        // Equal to the count is allowed because the start counts from 1: with four positions, 4 is
        // the last and a stored 7 becomes 4.
        SetStartPosition(start > positionCount ? positionCount : start);
    }
    // Two names in a fixed order, down then return. One that is empty or finds no sample leaves
    // its field unchanged.
    for (int16_t* sound : {&downSound, &returnSound}) {
        if (GizmoFile_ReadString(text) && text[0]) {
            const int16_t found = static_cast<int16_t>(GameSfx_FindSample(text));
            if (found >= 0)
                *sound = found;
        }
    }
    // The loop can only set bits, so the file's flags are cleared first. Its order must match the
    // loop in SaveData.
    switchFlags &= ~kSwitchFileFlags;
    for (uint32_t bit : {kSwitchReturns, kSwitchWraps, kSwitchNoMarker, kSwitchFileFlag4})
        if (GizmoFile_ReadS8() & 1)
            switchFlags |= bit;
    // Old versions end with one more string; it is read and dropped so that the reader stands at
    // the end of this switch's data.
    if (v <= 2)
        GizmoFile_ReadString(text);
    return true;
}

// Mirrors LoadData at version 5 field by field; name and position are not written here.
bool GizSwitch::SaveData(WorldInfo*)
{
    GizmoFile_WriteU16(angleY);
    WriteObjects(this);
    const char* anim = CharAnim_GetActionName(pullAnim);
    // The name "?" counts as no action and is not written as a name.
    GizmoFile_WriteString(anim && std::strcmp(anim, "?") != 0 ? anim : nullptr);
    GizmoFile_WriteFloat(animSpeed);
    GizmoFile_WriteFloat(useDistance);
    GizmoFile_WriteFloat(downFrame);
    GizmoFile_WriteFloat(holdTime);
    GizmoFile_WriteU8(positionCount);
    GizmoFile_WriteU8(mainOutputPosition);
    GizmoFile_WriteU8(StartPosition());
    for (int16_t sound : {downSound, returnSound})
        GizmoFile_WriteString(sound != -1 && gSoundSystem ? Sfx_GetSampleName(gSoundSystem, sound) : nullptr);
    for (uint32_t bit : {kSwitchReturns, kSwitchWraps, kSwitchNoMarker, kSwitchFileFlag4})
        WriteFlag(switchFlags, bit);
    return true;
}

// Covers the time from the take to the end of the downward movement; held down and returning do
// not count.
int32_t GizSwitch_IsBeingOperated(GizSwitch* sw)
{
    return sw && (sw->flags & kGizmoVisible) && (sw->state == kSwitchTaken || sw->state == kSwitchMovingDown) ? 1 : 0;
}

// Measures to the use point, not to the switch. With no candidate it returns null and a distance
// of 0, so test the pointer before the distance. Held or down switches are passed over, and on
// equal distances the first in the list wins.
GizSwitch* GizSwitch_FindNearest(WorldInfo* level, const float* point, float* distanceSq)
{
    GizmoManager* m = gGizSwitchType >= 0 ? GizmoSys_GetManager(GizmoWorld_GizmoSys(level), gGizSwitchType) : nullptr;
    GizSwitch* best = nullptr;
    float bestD = 0.0f;
    ForEachSwitch(m, [&](GizSwitch* sw) {
        if (!sw->IsOn() || (sw->switchFlags & (kSwitchHeld | kSwitchDown)) || sw->usePoint[1] == kSwitchNoGround)
            return;
        float d = 0.0f;
        for (int i = 0; i < 3; ++i)
            d += (sw->usePoint[i] - point[i]) * (sw->usePoint[i] - point[i]);
        if (!best || d < bestD) {
            bestD = d;
            best = sw;
        }
    });
    if (distanceSq)
        *distanceSq = bestD;
    return best;
}

// The held flag hides the switch from GizSwitch_FindNearest, so a second character does not get it
// from there.
void GizSwitch_Take(GizSwitch* sw)
{
    sw->switchFlags |= kSwitchHeld;
    GizSwitch_SetState(sw, kSwitchTaken);
}

void GizSwitch_PullHit(GizSwitch* sw) { GizSwitch_SetState(sw, kSwitchMovingDown); }

// Bit 0x4 is tested first, so 0x204 still sets the evil mark; 0x200 without 0x4 sets neither. The
// marks feed outputs 2 and 1 and last until the switch has returned or is reset.
void GizSwitch_MarkPulledBy(GizSwitch* sw, uint32_t definitionFlags)
{
    if (definitionFlags & 0x4)
        sw->switchFlags |= kSwitchPulledEvil;
    else if (!(definitionFlags & 0x200))
        sw->switchFlags |= kSwitchPulledGood;
}

void GizSwitch_Release(GizSwitch* sw)
{
    // Once down, the switch keeps its held flag until its own state machine clears it. Released
    // earlier, it keeps its state but can be found and taken again, as the search goes by flags
    // and not by state.
    if (sw && !(sw->switchFlags & kSwitchDown))
        sw->switchFlags &= ~kSwitchHeld;
}

// Places a copy's objects from the centre of its root template. A switch that is its own root, or
// has no set, is left alone.
void GizSwitch::OnPlacementChanged()
{
    auto* root = dynamic_cast<GizSwitch*>(GizmoBase::GetRootTemplate(this));
    if (!root || root == this || !animSet)
        return;
    float origin[3];
    if (!root->animSet || !StartCentre(root->animSet, origin))
        std::memcpy(origin, root->position, sizeof origin);
    if (!Follows(this)) {
        MeasureOrigin(this);
        GameAnimSet_PlaceAt(animSet, origin, nullptr, position, angleX, angleY, AngleZ());
    } else {
        float m[16];
        FollowMatrix(this, m);
        GameAnimSet_PlaceFromTemplates(animSet, origin, m);
    }
    // Measured again because the placing has moved the objects from which origin and anchor are
    // taken.
    MeasureOrigin(this);
}

uint32_t GizSwitchManager::DrawPreview(GizmoBase* gizmo, const float* at, int32_t ax, int32_t ay, int32_t az, float scale,
                                       int32_t colour, int32_t, int32_t)
{
    auto* sw = dynamic_cast<GizSwitch*>(gizmo);
    if (!sw || !sw->animSet || !at)
        return 0;
    // The alpha is the colour's top byte; the unsigned cast keeps the shift from spreading the
    // sign bit. A top byte of 0x80 gives 128 / 255, about 0.5.
    const float alpha = static_cast<float>(static_cast<uint32_t>(colour) >> 24) / 255.0f;
    return GameAnimSet_TransformObjects(sw->animSet, sw->objectOrigin, at, static_cast<uint16_t>(ax),
                                        static_cast<uint16_t>(ay), static_cast<uint16_t>(az), scale, 0, alpha) != 0
               ? 1
               : 0;
}

void GizSwitchManager::PostUpdate(WorldInfo*, float dt)
{
    ForEachSwitch(this, [&](GizSwitch* sw) {
        if ((sw->flags & kGizmoVisible) && Follows(sw)) {
            float m[16];
            FollowMatrix(sw, m);
            // Elements 12 to 14 are the matrix's translation. The position must be current before
            // the use point is worked out, since copies build theirs on it.
            std::memcpy(sw->position, m + 12, sizeof sw->position);
        }
        GizSwitch_UpdateUsePoint(sw);
        const bool on = sw->IsOn() && !(sw->switchFlags & kSwitchExhausted);
        if (sw->animSet && on) {
            switch (sw->state) {
            case kSwitchMovingDown:
                // The set has stopped, so the switch has reached its down position. Only now is
                // the down flag set, which turns the down outputs on.
                if (!SetPlaying(sw)) {
                    sw->switchFlags |= kSwitchDown;
                    if (sw->switchFlags & kSwitchReturns) {
                        GizSwitch_SetState(sw, kSwitchHeldDown);
                        // The count starts at the next update, so a holdTime of 0 still holds the
                        // switch down for one update.
                        sw->holdTimer = sw->holdTime;
                    } else {
                        GizSwitch_SetState(sw, kSwitchDownForGood);
                    }
                }
                break;
            case kSwitchHeldDown:
                sw->holdTimer -= dt;
                if (sw->holdTimer <= 0.0f) {
                    GizSwitch_SetState(sw, kSwitchReturning);
                    // Plays on from the frame it was held at. With downFrame 0 the animation has
                    // already run out, so nothing starts and the return ends at the next update.
                    if (sw->downFrame > 0.0f)
                        GameAnimSet_Play(sw->animSet, sw->animSpeed, 0, 0);
                    PlaySound(sw, sw->returnSound);
                }
                break;
            case kSwitchReturning:
                if (!SetPlaying(sw)) {
                    GameAnimSet_Rewind(sw->animSet);
                    GizSwitch_SetState(sw, kSwitchReady);
                    // The whole cycle's flags go at once, which makes the switch available again.
                    // This must precede the step below, which may set the exhausted flag anew.
                    sw->switchFlags &= ~(kSwitchHeld | kSwitchDown | kSwitchPulledGood | kSwitchPulledEvil | kSwitchExhausted);
                    if (sw->positionCount > 1) {
                        // With three positions a wrapping switch goes 0, 1, 2, 0. Without wrapping
                        // it goes on to 3, one past the last, and is exhausted: its state machine
                        // then stops and its marker is no longer drawn.
                        const uint8_t next = static_cast<uint8_t>(sw->Position() + 1);
                        if (next >= sw->positionCount && (sw->switchFlags & kSwitchWraps)) {
                            sw->SetPosition8(0);
                        } else {
                            sw->SetPosition8(next);
                            if (next >= sw->positionCount) {
                                GizSwitch_SetState(sw, kSwitchDownForGood);
                                sw->switchFlags |= kSwitchExhausted;
                            }
                        }
                    }
                    // After the position has moved, since the choice of handle depends on it.
                    GizSwitch_ShowHandle(sw);
                }
                break;
            default:
                break;
            }
        }
        if (!(sw->IsOn() && !(sw->switchFlags & kSwitchExhausted)))
            return;
        // The framework's show-all switch, which would keep every marker lit, is never set in play.
        const float target = (sw->switchFlags & (kSwitchHeld | kSwitchDown)) ? 0.0f : 1.0f;
        // At 4.0 * dt the steps add up to a full fade once dt has summed to 0.25.
        if (sw->markerAlpha != target)
            sw->markerAlpha = Math_Approach(sw->markerAlpha, target, 4.0f * dt);
    });
}

void GizSwitchManager::Draw(WorldInfo*, float)
{
    ForEachSwitch(this, [&](GizSwitch* sw) {
        // A linked switch has its objects moved here, at drawing time. The matrix is applied about
        // the old origin, and only then are origin and anchor measured for the new place.
        if (Follows(sw) && sw->animSet) {
            float m[16];
            FollowMatrix(sw, m);
            GameAnimSet_ApplyMatrix(sw->animSet, sw->objectOrigin, m);
            MeasureOrigin(sw);
        }
        // The game's use marker at the use point, tilted by the two ground angles.
        if (sw->IsOn() && !(sw->switchFlags & (kSwitchExhausted | kSwitchNoMarker)) && sw->markerAlpha > 0.0f)
            TargetMarkers_Draw(nullptr, sw->usePoint, sw->groundAngle1, sw->groundAngle2, sw->markerAlpha, 1.0f, -1, -1);
    });
}

// Items 0 to 2 hold a bit per switch for active, visible and down, and item 3 a byte for its
// position. Sizing by all gizmos leaves room for each switch; an empty manager gets no progress.
GizmoProgress* GizSwitchManager::CreateProgress(WorldInfo*)
{
    const auto n = static_cast<int32_t>(gizmos.count);
    if (!n)
        return nullptr;
    auto* progress = new GizmoProgress(4);
    for (int i = 0; i < 3; ++i)
        progress->items[i]->AllocBits(n);
    progress->items[3]->AllocBytes(n);
    return progress;
}

void GizSwitch_ClearProgress(WorldInfo*, GizmoProgress* progress)
{
    if (!progress || progress->count < 4)
        return;
    progress->items[0]->SetAll(1);
    progress->items[1]->SetAll(1);
    progress->items[2]->SetAll(0);
    // 0xFF stands for no saved position: it is above any smaller position count, so LoadProgress
    // rejects it and the start position stays.
    progress->items[3]->SetAll(0xFF);
}

void GizSwitchManager::SaveProgress(WorldInfo* level, GizmoProgress* progress)
{
    if (!progress || progress->count < 4)
        return;
    // Defaults go in first, so entries no switch fills still hold known values.
    GizSwitch_ClearProgress(level, progress);
    int32_t i = 0;
    ForEachSwitch(this, [&](GizSwitch* sw) {
        progress->items[0]->SetBit(i, (sw->flags & kGizmoActive) ? 1 : 0);
        progress->items[1]->SetBit(i, (sw->flags & kGizmoVisible) ? 1 : 0);
        progress->items[2]->SetBit(i, (sw->switchFlags & kSwitchDown) ? 1 : 0);
        // The index moves on inside this call, so it must stay the last write for the switch.
        progress->items[3]->SetByte(i++, sw->Position());
    });
}

// Each switch is reset and the saved values are then laid over it, so null progress amounts to a
// plain reset.
void GizSwitchManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    int32_t i = 0;
    ForEachSwitch(this, [&](GizSwitch* sw) {
        // Reset does not touch the held flag, so it is cleared here.
        sw->switchFlags &= ~(kSwitchHeld | kSwitchExhausted);
        sw->Reset(level);
        if (progress && progress->count >= 4) {
            sw->SetFlag(kGizmoActive, progress->items[0]->GetBit(i));
            sw->SetFlag(kGizmoVisible, progress->items[1]->GetBit(i));
            // Only the flag comes back, not the state, which Reset left at ready. The flag alone
            // keeps the switch from being offered and fades its marker out.
            if (progress->items[2]->GetBit(i))
                sw->switchFlags |= kSwitchDown;
            const uint8_t saved = progress->items[3]->GetByte(i);
            // Equal to the count is valid: an exhausted switch saves the position one past its
            // last.
            if (saved <= sw->positionCount) {
                sw->SetPosition8(saved);
                GizSwitch_ShowHandle(sw);
            }
        }
        ++i;
    });
}

void GizSwitchManager::PreloadSounds(WorldInfo*, int32_t, int32_t, int32_t)
{
    // The level being loaded keeps the samples its switches play.
    WorldInfo* level = gLoadingWorld ? gLoadingWorld : gCurrentWorld;
    if (!level)
        return;
    ForEachSwitch(this, [level](GizSwitch* sw) {
        for (int16_t sound : {sw->downSound, sw->returnSound})
            if (sound != -1)
                LevelSfxList_Add(&level->levelSfx, nullptr, nullptr, sound);
    });
}

GizmoBase* GizSwitchManager::NewGizmo(WorldInfo* level, const float*, uint16_t)
{
    auto* sw = new (std::nothrow) GizSwitch();
    if (sw)
        sw->animSet = GameAnimSet_Create(level, kSwitchObjectRecord);
    return sw;
}

// Builds a new switch with its own set and takes over the template's settings. Returns null
// without a level, when the source is not a switch or when creation fails.
GizmoBase* GizSwitchManager::CloneGizmo(WorldInfo* level, GizmoBase* from, const float* position, uint16_t,
                                        uint16_t angleY, uint16_t, int32_t)
{
    auto* source = dynamic_cast<GizSwitch*>(from);
    if (!level || !source)
        return nullptr;
    auto* sw = dynamic_cast<GizSwitch*>(CreateGizmo(this, level, position, angleY, 0));
    if (!sw)
        return nullptr;
    sw->angleY = angleY;
    // The copy's set holds instances of the template's objects, placed apart from them.
    if (sw->animSet && source->animSet)
        GameAnimSet_CreateFromScene(source->animSet, sw->animSet, nullptr, 0);
    sw->objects = source->objects;
    // The file's flags and bits 8 to 15 come from the template; the other bits stay as the new
    // switch had them.
    sw->switchFlags = (sw->switchFlags & ~(kSwitchFileFlags | 0xFF00u)) | (source->switchFlags & (kSwitchFileFlags | 0xFF00u));
    sw->pullAnim = source->pullAnim;
    sw->useDistance = source->useDistance;
    sw->animSpeed = source->animSpeed;
    sw->downFrame = source->downFrame;
    sw->holdTime = source->holdTime;
    sw->positionCount = source->positionCount;
    sw->mainOutputPosition = source->mainOutputPosition;
    sw->downSound = source->downSound;
    sw->returnSound = source->returnSound;
    // The copied objects are made at the identity: placed at once from the
    // template, the origin, anchor and use point are measured where it stands.
    sw->templateGizmo = source;
    sw->OnPlacementChanged();
    // Runs last, because it checks the start position against the copied count and measures the
    // objects where they now stand.
    sw->Reset(level);
    return sw;
}

GizmoManager* GizSwitchManager_Create(WorldInfo*) { return new (std::nothrow) GizSwitchManager(); }

void GizSwitch_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "GizSwitch", "", GizSwitchManager_Create);
    descriptor->spare = 0;
    descriptor->hooks.resetProgress = GizSwitch_ClearProgress;
    descriptor->hooks.flags = 0x41C0;
    gGizSwitchType = static_cast<int32_t>(typeIndex);
}

// Its switchAction is the action id that marks a character as pulling. Character_UpdateSwitchUse
// sets it, and Character_ReleaseSwitch tests for it before letting go.
SwitchUserHooks gSwitchUser;

namespace {
// Clears the character's side only; the switch keeps its flags and state.
void EndAction(SwitchUser* c)
{
    c->actionId = -1;
    c->actionObject = nullptr;
    c->actionAnim = -1;
    c->actionTimer = 0.0f;
}

// Works in two phases: up to the hit frame the character closes in and the switch waits, then the
// rest of the action runs out. Losing the held flag ends either phase.
void RunPull(SwitchUser* c, float dt)
{
    GizSwitch* sw = c->actionObject;
    if (!sw || !(sw->switchFlags & kSwitchHeld)) {
        EndAction(c);
        return;
    }
    if (c->pullComplete) {
        c->actionTimer += dt;
        // The timer was not restarted at the hit, so actionLength counts from the start of the
        // pull.
        if (c->actionTimer >= c->actionLength) {
            EndAction(c);
            // EndAction has cleared actionObject by now, so the local pointer is used.
            GizSwitch_MarkPulledBy(sw, c->definitionFlags);
        }
        return;
    }
    if (sw->state != kSwitchTaken)
        return;
    c->approachBlend = std::fmin(1.0f, c->approachBlend + dt);
    c->actionTimer += dt;
    // With an animation the hit is judged by its frame, without one by elapsed time. With the
    // fallback values the hit then comes at 0.5 and the end at 1.0.
    const float at = SwitchUser_HasAnim(c, c->actionAnim) ? SwitchUser_AnimFrame(c) : c->actionTimer;
    if (at >= c->hitFrame) {
        c->pullComplete = true;
        GizSwitch_PullHit(sw);
        c->approachBlend = 0.0f;
    }
}

// Decides whether a character may look for a switch at all. A network wait gets past the action
// test but not past the others.
bool MayLook(SwitchUser* c)
{
    // No switch is offered while the level is being built.
    if (gBuilderMode == 1)
        return false;
    if (!c->active || c->forbidsObjectUse || (c->stateWord & 0x40002000u))
        return false;
    if (c->actionId == 153 || c->actionId == 104 || c->actionId == 145)
        return false;
    if (!SwitchUser_ActionAllowsUse(c) && !c->netWaitOnSwitch)
        return false;
    return c->playerControlled || c->controlMode == 13;
}
} // namespace

void Character_UpdateSwitchUse(WorldInfo* level, SwitchUser* c, float dt)
{
    if (!c)
        return;
    if (c->actionId == gSwitchUser.switchAction) {
        RunPull(c, dt);
        return;
    }
    if (!MayLook(c))
        return;
    GizmoManager* m = gGizSwitchType >= 0 ? GizmoSys_GetManager(GizmoWorld_GizmoSys(level), gGizSwitchType) : nullptr;
    GizSwitch* nearest = nullptr;
    if (m && SwitchUser_NotUsingGizmo(c)) {
        float d = 0.0f;
        GizSwitch* found = GizSwitch_FindNearest(level, c->position, &d);
        // Compared squared, as the search returns a squared distance: a radius of 0.35 gives a
        // reach of 0.6, so d must be under 0.36.
        const float reach = 0.25f + c->collisionRadius;
        if (found && d < reach * reach) {
            nearest = found;
            SwitchUser_CheckUseReach(c, found);
        }
    }
    // In control mode 13 without a player the nearest switch is used directly; otherwise the
    // choice is the one recorded for the character.
    GizSwitch* chosen = c->controlMode == 13 && !c->playerControlled
                            ? nearest
                            : SwitchUser_RecordedSwitch(c);
    // Read before the timeout can clear the field, so the update in which the wait runs out can
    // still start the pull.
    const bool waiting = c->netWaitOnSwitch;
    if (waiting) {
        c->actionTimer -= dt;
        if (c->actionTimer <= 0.0f) {
            EndAction(c);
            c->netWaitOnSwitch = false;
            SwitchUser_ClearNetWait(c);
        }
    }
    if (!chosen || !(c->usePressed || waiting))
        return;
    c->actionId = gSwitchUser.switchAction;
    c->actionObject = chosen;
    c->actionAnim = chosen->pullAnim;
    c->actionTimer = c->approachBlend = 0.0f;
    c->hitFrame = c->actionLength = 0.0f;
    if (SwitchUser_HasAnim(c, c->actionAnim)) {
        c->hitFrame = SwitchUser_AnimKeyFrame(c, c->actionAnim);
        c->actionLength = SwitchUser_AnimTime(c, c->actionAnim);
    }
    // Catches a missing animation as well as a key frame of zero. Without this the hit would come
    // at the first RunPull.
    if (!(c->hitFrame > 0.0f))
        c->hitFrame = 0.5f;
    if (!(c->actionLength > 0.0f))
        c->actionLength = 1.0f;
    c->pullComplete = false;
    // The use point lies behind the switch, so taking over the switch's own angle turns the
    // character towards it.
    if (!c->lockMovement)
        c->facing = chosen->angleY;
    GizSwitch_Take(chosen);
    if (c->playerControlled)
        SwitchUser_MarkHintSeen(c);
}

// Steers over the ground plane only, harder as the blend grows: the factor runs from 5 at blend 0
// to 15 at blend 1. At blend 0.5, an offset of 0.2 gives a steer of 2.0.
int32_t GizSwitch_MoveToUsePoint(SwitchUser* c)
{
    if (c && c->actionObject && !c->lockMovement) {
        const float k = 10.0f * c->approachBlend + 5.0f;
        c->steer[0] = (c->actionObject->usePoint[0] - c->position[0]) * k;
        c->steer[2] = (c->actionObject->usePoint[2] - c->position[2]) * k;
    }
    return 1;
}

// Lets go of the switch without ending the action; RunPull ends it at the next update if it finds
// the held flag gone.
void Character_ReleaseSwitch(SwitchUser* c)
{
    if (c && c->actionId == gSwitchUser.switchAction)
        GizSwitch_Release(c->actionObject);
}
