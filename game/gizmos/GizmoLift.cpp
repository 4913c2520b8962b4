/*
 * Runs lifts that carry a platform and its strut up and down above a fixed base. The manager looks
 * up the models once and gives each new lift its own instances. Every frame PostUpdate calls
 * Advance, which steps a cycle of bottom, rising, top and lowering and changes the offset;
 * GizmoLift_PlaceParts then turns position, yaw and offset into part matrices. Any part may be
 * null when its model was not found, so code that touches parts checks for that. The remaining
 * functions load and save lifts, edit the height, keep progress, feed the AI graph and draw a
 * preview.
 */
#include "game/gizmos/GizmoLift.h"
#include "game/sound/GameSfx.h"
#include "game/gizmos/GizmoLiftAI.h"

#include "game/gizmos/GizmoActiveVisibleProgress.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoHeightProperty.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoPlatformGame.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/specials/KuboSpecial.h"
#include "game/specials/SpecialHookup.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>
#include <new>

// Scene name and height offset of each part. The order is shared with partHandles, parts,
// kPlatform and kBase, so a row cannot move without them.
const LiftPart kLiftPartTable[kLiftParts] = {{"lift", 0.0305f}, {"liftbase", -0.061f}, {"liftstrut", 0.0305f}};

int32_t GizmoLift_TypeId = -1;

namespace {
constexpr int32_t kPlatform = 0;
constexpr int32_t kBase = 1;
constexpr float kRest = 2.0f;
// Travel time grows with distance: a move of 2.0 units takes 2.5 seconds.
constexpr float kSecondsPerUnit = 1.25f;
constexpr uint8_t kMinHeight = 4;
constexpr uint8_t kMaxHeight = 16;
constexpr float kPi = 3.14159265358979f;
// Ordered by length 1, 2, 4 and 8, which is how GizmoLiftManager_DrawAt picks a row.
const char* const kStrutNames[kLiftStrutPieces] = {"LiftStrut1", "LiftStrut2", "LiftStrut4", "LiftStrut8"};

// Visits the lifts in list order and skips gizmos of other types. The next link is read after the
// callback returns, so f must not delete the gizmo it is given.
template <typename F>
void ForEachLift(GizmoManager* manager, F&& f)
{
    for (GizmoBase* g = manager->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* l = dynamic_cast<GizmoLift*>(g))
            f(l);
}

int32_t CountLifts(GizmoManager* manager)
{
    int32_t n = 0;
    ForEachLift(manager, [&](GizmoLift*) { ++n; });
    return n;
}

bool BuilderPaused() { return gBuilderPaused != 0; }

void Sound(int32_t id, const float* at) { GameSfx_Play(id, at, 0); }

GizmoManager* MakeManager(WorldInfo* level)
{
    auto* m = new (std::nothrow) GizmoLiftManager();
    if (!m)
        return nullptr;
    // A model that is not found leaves an empty handle, and NewGizmo then leaves that part null
    // instead of failing the whole lift.
    for (int32_t i = 0; i < kLiftParts; ++i)
        if (!GizmoPlatform_FindPiece(level, &m->partHandles[i], kLiftPartTable[i].sceneName))
            m->partHandles[i] = RyHSpecial{};
    for (int32_t i = 0; i < kLiftStrutPieces; ++i)
        m->strutPieces[i] = GizmoWorld_FindLevelSpecial(level, kStrutNames[i]);
    return m;
}
} // namespace

// The lift owns its part instances and gives them back here.
GizmoLift::~GizmoLift()
{
    for (KuboSpecial*& p : parts) {
        if (p)
            p->ReleaseInstance();
        p = nullptr;
    }
}

uint32_t GizmoLift::GetOutput(int32_t, int32_t)
{
    // Both bits are needed, so a lift that is active but hidden reports 0.
    return (flags & (kGizmoActive | kGizmoVisible)) == (kGizmoActive | kGizmoVisible) ? 1 : 0;
}

const char* GizmoLift::GetOutputName(int32_t index) { return index == 0 ? "Active" : nullptr; }

// With query set nothing changes, and the result says whether the call would change the state: an
// active lift answers 1 to value 1 and 0 to value 0.
uint32_t GizmoLift::SetDisabled(int32_t value, int32_t query)
{
    const bool active = (flags & kGizmoActive) != 0;
    if (query)
        return (active && value) || (!active && !value) ? 1 : 0;
    SetActive(value ? 0 : 1);
    return 1;
}

void GizmoLift::SetVisible(int32_t on)
{
    SetFlag(kGizmoVisible, on);
    for (KuboSpecial* p : parts)
        if (p)
            p->SetVisible(on);
}

void GizmoLift::SetInstanceByte(uint8_t value, int32_t keepHigher)
{
    for (KuboSpecial* p : parts) {
        if (!p)
            continue;
        uint8_t v = value;
        // The larger byte wins in this mode: held 200 and value 120 leave 200. Without it the new
        // value is written even if it is lower.
        if (keepHigher) {
            const uint8_t held = ClassObject_GetUserByte(p->object);
            v = held > v ? held : v;
        }
        ClassObject_SetUserByte(p->object, v);
    }
}

void GizmoLift::SetCollisionLayer(int32_t value)
{
    // Just the low eight bits get through, so 0x101 arrives as 1.
    for (KuboSpecial* p : parts)
        if (p && p->object)
            p->object->SetDisplayFlags(static_cast<uint8_t>(static_cast<int8_t>(value)));
}

void GizmoLift::Reset(WorldInfo*)
{
    flags |= kGizmoVisible;
    SetActive(1);
    // A duration of 0 means there is no first rest: the bottom state finds timer >= duration on
    // the next Advance and starts to rise at once.
    offset = timer = duration = 0.0f;
    state = kLiftBottom;
    // While the builder is paused the part instances are hidden, though the lift keeps its visible
    // flag.
    const bool paused = BuilderPaused();
    for (KuboSpecial* p : parts)
        if (p)
            p->SetVisible(paused ? 0 : 1);
    GizmoLift_PlaceParts(this);
}

bool GizmoLift::LoadData(WorldInfo*, int32_t version)
{
    // Before version 4 the name and position are part of this record and must be read first, or
    // every later field would be taken from the wrong bytes. The last byte is zeroed so that a
    // full 16-byte name still ends.
    if (version < 4) {
        GizmoFile_ReadBytes(name, 16);
        name[15] = 0;
        GizmoFile_ReadVec3(position);
    }
    angleY = GizmoFile_ReadU16();
    height = GizmoFile_ReadU8();
    return version >= 2;
}

bool GizmoLift::SaveData(WorldInfo*)
{
    GizmoFile_WriteU16(angleY);
    GizmoFile_WriteU8(height);
    return true;
}

void GizmoLift::LoadExtraData(WorldInfo*, int32_t version)
{
    // From version 3 on this value replaces the height read by LoadData. It is cut to a byte, so
    // 260 would become 4.
    if (version > 2)
        height = static_cast<uint8_t>(GizmoFile_ReadS32());
}

void GizmoLift::SaveExtraData(WorldInfo*) { GizmoFile_WriteS32(height); }

void GizmoLift::OnPlacementChanged() { GizmoLift_PlaceParts(this); }

bool GizmoLift::GetPropertyPosition(int32_t index, float* out)
{
    if (index != 0 || !out)
        return false;
    out[0] = position[0];
    // The handle sits where the platform will be at the top of its travel; 0.0305 is the
    // platform's own offset from the part table.
    out[1] = position[1] + 0.0305f + static_cast<float>(height) * kLiftStep;
    out[2] = position[2];
    return true;
}

const char* GizmoLift::GetPropertyName(int32_t index) { return index == 0 ? "Height" : ""; }

float GizmoLift::GetProperty(int32_t index) { return index == 0 ? static_cast<float>(height) : 0.0f; }

void GizmoLift::SetProperty(int32_t index, float value)
{
    if (index != 0)
        return;
    // The parts need no new placement here, because the height sets the length of the travel and
    // Advance reads it again each frame.
    height = GizmoHeight_FromProperty(value);
}

bool GizmoLift::Step(bool up, bool down)
{
    // Stepping works within 4 to 16, the range given by the two limits.
    return GizmoHeight_Step(height, up, down, kMinHeight, kMaxHeight);
}

bool GizmoLift::StepProperty(int32_t index, float direction)
{
    return index == 0 && Step(direction > 0.0f, direction < 0.0f);
}

bool GizmoLift::DragProperty(const float* delta)
{
    // Only the sign of the vertical movement counts; a long drag steps in the same way as a short
    // one, and zero asks for neither direction.
    return delta && Step(delta[1] > 0.0f, delta[1] < 0.0f);
}

void GizmoLift_PlaceParts(GizmoLift* lift)
{
    if (!lift)
        return;
    for (int32_t i = 0; i < kLiftParts; ++i) {
        if (!lift->parts[i])
            continue;
        float m[16];
        RyMtxSetRotationY(m, lift->angleY);
        RyMtxTranslate(m, lift->position);
        // Replaces the height set by the translation. With the lift at y = 1.0 and an offset of
        // 0.5, the platform and strut go to 1.5305, while the base ignores the offset and stays at
        // 0.939.
        m[13] = lift->position[1] + kLiftPartTable[i].verticalOffset + (i == kBase ? 0.0f : lift->offset);
        // Sets the matrix and wakes a rigid part's body.
        Specials_MoveCarrier(lift->parts[i], m);
    }
}

void GizmoLift::Advance(float dt)
{
    const float before = offset;
    // Computed afresh each frame, so a height changed during a rise moves the target at once, and
    // a lift resting at the top jumps to the new height.
    const float full = static_cast<float>(height) * kLiftStep;
    const bool active = (flags & kGizmoActive) != 0;
    auto startMove = [&](uint8_t next, float from) {
        state = next;
        Sound(kLiftSoundStart, position);
        timer = 0.0f;
        duration = from * kSecondsPerUnit;
        // Kept for lowering, which may begin part of the way up; the descent is scaled by this
        // distance and not by the full height.
        descentFrom = from;
    };
    // A cosine curve from 0 to 1, slow at both ends: a quarter of the time gives about 0.15 and
    // half gives 0.5. It divides by duration, so move calls it just when that is above zero.
    auto eased = [&]() { return (1.0f - std::cos(kPi * timer / duration)) * 0.5f; };
    // One frame of a move; true when it has ended.
    auto move = [&](bool up) {
        const float span = up ? full : descentFrom;
        bool done;
        // A move of no length has no duration to divide by. It goes at one unit per second until
        // the end is reached, which from offset 0 downwards is the first frame with a positive dt.
        if (duration <= 0.0f) {
            offset += up ? dt : -dt;
            done = up ? offset >= span : offset <= 0.0f;
        } else {
            timer += dt;
            done = timer >= duration;
            const float x = done ? 1.0f : eased();
            offset = up ? x * span : (1.0f - x) * span;
        }
        // The moving sound is renewed on every frame but the last. The handle is passed in and
        // stored again so that the next frame can refer to the same voice; 0x00030005 is kept as 5
        // and 3.
        if (!done) {
            // The two words hold the whole voice handle: its slot and its generation.
            uint32_t voice = uint32_t(moveSound[0]) | uint32_t(moveSound[1]) << 16;
            GameSfx_PlayEx(kLiftSoundMove, position, &voice, 0);
            moveSound[0] = uint16_t(voice);
            moveSound[1] = uint16_t(voice >> 16);
        }
        return done;
    };
    auto endMove = [&](uint8_t next, float at) {
        // Setting the exact end value removes any overshoot of the last step, and the two-second
        // rest starts from zero.
        offset = at;
        state = next;
        timer = 0.0f;
        duration = kRest;
        Sound(kLiftSoundStop, position);
    };

    if (active) {
        switch (state) {
        case kLiftBottom:
            offset = 0.0f;
            timer += dt;
            // In hold mode the rest at the bottom is skipped.
            if (timer >= duration || HoldMode())
                startMove(kLiftRising, full);
            break;
        case kLiftRising:
            if (move(true))
                endMove(kLiftTop, full);
            break;
        case kLiftTop:
            offset = full;
            // An active lift in hold mode stays up here without counting time; it comes down
            // through the switched-off branch below.
            if (HoldMode())
                break;
            timer += dt;
            if (timer >= duration)
                startMove(kLiftLowering, full);
            break;
        default:
            if (move(false))
                endMove(kLiftBottom, 0.0f);
            break;
        }
    } else if (HoldMode() && state != kLiftBottom) {
        // Switched off: down from where the platform is, never from above it.
        if (state != kLiftLowering)
            startMove(kLiftLowering, offset);
        if (move(false))
            endMove(kLiftBottom, 0.0f);
    }
    // Placing the parts also wakes their bodies, so a lift at rest is left alone.
    if (offset != before)
        GizmoLift_PlaceParts(this);
}

GizmoBase* GizmoLiftManager::NewGizmo(WorldInfo* level, const float*, uint16_t)
{
    auto* g = new (std::nothrow) GizmoLift();
    if (!g)
        return nullptr;
    for (int32_t i = 0; i < kLiftParts; ++i) {
        if (!RySpecialIsValid(&partHandles[i]))
            continue;
        g->parts[i] = Specials_InstanceOfModel(level, &partHandles[i]);
        if (g->parts[i] && BuilderPaused())
            g->parts[i]->SetVisible(0);
    }
    return g;
}

GizmoBase* GizmoLiftManager::CloneGizmo(WorldInfo* level, GizmoBase* templateGizmo, const float* position, uint16_t,
                                        uint16_t angleY, uint16_t, int32_t)
{
    auto* from = dynamic_cast<GizmoLift*>(templateGizmo);
    if (!level || !from)
        return nullptr;
    GizmoSys* sys = GizmoWorld_GizmoSys(level);
    // The level's registered lift manager is preferred, and this manager serves when the type id
    // is still -1 or no system or manager is found.
    GizmoManager* target = GizmoLift_TypeId >= 0 && sys ? GizmoSys_GetManager(sys, GizmoLift_TypeId) : nullptr;
    auto* g = dynamic_cast<GizmoLift*>(GizmoManager::CreateGizmo(target ? target : this, level, position, angleY, 0));
    // Apart from the placement arguments, the height is what the copy takes from its template.
    if (g)
        g->height = from->height;
    return g;
}

void GizmoLiftManager::PostUpdate(WorldInfo*, float frameTime)
{
    ForEachLift(this, [&](GizmoLift* l) { l->Advance(frameTime); });
}

// Counting, saving and loading use the same walk over the list, so they meet the lifts in the same
// order.
GizmoProgress* GizmoLiftManager::CreateProgress(WorldInfo*) { return GizmoProgress_CreateActiveVisible(CountLifts(this)); }

void GizmoLiftManager::SaveProgress(WorldInfo*, GizmoProgress* progress)
{
    GizmoProgress_SaveActiveVisible(progress, [this](auto&& f) { ForEachLift(this, f); });
}

void GizmoLiftManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    GizmoProgress_LoadActiveVisible(progress, level, [this](auto&& f) { ForEachLift(this, f); });
}

// The platform's node when the graph is reset (0x103), the links once the
// graph builds its links (0x101).
void GizmoLiftManager::OnGraphEvent103(uint32_t graph)
{
    ForEachLift(this, [&](GizmoLift* l) {
        // A lift without a platform gets no node, and the matching test in OnGraphBuilt keeps it
        // from getting links.
        if (l->parts[kPlatform])
            GizmoLift_BuildAINode(graph, l);
    });
}

void GizmoLiftManager::OnGraphBuilt(uint32_t graph)
{
    ForEachLift(this, [&](GizmoLift* l) {
        if (l->parts[kPlatform])
            GizmoLift_BuildAILinks(graph, l);
    });
}

uint32_t GizmoLiftManager_DrawAt(GizmoLiftManager* manager, GizmoBase* gizmo, const float* position, uint16_t angleX,
                                 uint16_t angleY, uint16_t angleZ, float scale, uint32_t, int32_t partsOnly,
                                 float heightOverride)
{
    auto* lift = dynamic_cast<GizmoLift*>(gizmo);
    if (!manager || !lift || !position)
        return 1;
    // A positive override replaces the lift's height for this drawing and leaves the lift itself
    // unchanged.
    const float travel = (heightOverride > 0.0f ? heightOverride : static_cast<float>(lift->height)) * kLiftStep;
    for (int32_t i = 0; i < kLiftParts; ++i) {
        if (!RySpecialIsValid(&manager->partHandles[i]) || (partsOnly && i > kBase))
            continue;
        const float lift3[3] = {0.0f, scale * (kLiftPartTable[i].verticalOffset + (i == kBase ? 0.0f : travel)), 0.0f};
        float m[16];
        // The vertical offset goes in before the rotations, so it tilts with the lift; the world
        // position is added last and is not turned.
        RyMtxSetTranslation(m, lift3);
        RyMtxRotateZ(m, angleZ);
        RyMtxRotateX(m, angleX);
        RyMtxRotateY(m, angleY);
        RyMtxTranslate(m, position);
        if (scale != 1.0f)
            RyMtxScaleUniform(m, scale);
        RySpecialDraw(&manager->partHandles[i], m, nullptr);
        if (i != kPlatform)
            continue;
        // The strut column hangs from just above the platform down to the base.
        const float up[3] = {m[4], m[5], m[6]};
        const float len = std::sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]);
        // The up axis may carry the scale, so it is brought to length 1 first. If it has no
        // length, world up is used and the division by zero is avoided.
        const float u[3] = {len > 0 ? up[0] / len : 0, len > 0 ? up[1] / len : 1, len > 0 ? up[2] / len : 0};
        float at[3] = {m[12] + u[0] * kLiftStep * scale, m[13] + u[1] * kLiftStep * scale,
                       m[14] + u[2] * kLiftStep * scale};
        // Two steps more than the height are covered. Height 16 gives 18, drawn as 8, 8 and 2;
        // height 5 gives 7, drawn as 4, 2 and 1. A fractional override of 4.5 counts as 4 here.
        int32_t n = (heightOverride > 0.0f ? static_cast<int32_t>(heightOverride) : lift->height) + 2;
        while (n > 0) {
            const int32_t piece = n >= 8 ? 8 : n >= 4 ? 4 : n >= 2 ? 2 : 1;
            const int32_t row = piece == 8 ? 3 : piece == 4 ? 2 : piece == 2 ? 1 : 0;
            if (KuboSpecial* s = manager->strutPieces[row]) {
                float pm[16];
                for (int32_t k = 0; k < 16; ++k)
                    pm[k] = m[k];
                pm[12] = at[0];
                pm[13] = at[1];
                pm[14] = at[2];
                GizmoWorld_DrawSpecialLit(s, pm);
            }
            // The next piece starts where this one ends. This runs even if the model is missing,
            // so a gap appears but the pieces below keep their places and the loop still ends.
            for (int32_t k = 0; k < 3; ++k)
                at[k] -= u[k] * static_cast<float>(piece) * kLiftStep * scale;
            n -= piece;
        }
    }
    return 1;
}

void GizmoLift_SetProgressDefaults(WorldInfo*, GizmoProgress* progress)
{
    GizmoProgress_DefaultActiveVisibleBytes(progress);
}

void GizmoLift_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "Lift", "", MakeManager);
    descriptor->hooks.resetProgress = GizmoLift_SetProgressDefaults;
    descriptor->hooks.flags = 0x182;
    // CloneGizmo finds the lift manager through this id, which stays -1 until registration.
    GizmoLift_TypeId = static_cast<int32_t>(typeIndex);
}

void Lift_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor) { GizmoLift_Register(typeIndex, descriptor); }
