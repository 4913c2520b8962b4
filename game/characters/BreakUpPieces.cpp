/*
 * Splits a character's model into one piece per layer mesh and launches each as an effect part
 * with its own velocity, lights and material copy. Character_SpawnPieces picks the layers, gets
 * matrices and meshes from Character_ModelPieces, and hooks Piece_OnLand, Piece_Draw and
 * Piece_Update into the part, which carry it from there. A piece's head and pull counter are
 * packed into the part's ownerWords, so their slots must not overlap. The pull vector and the
 * clatter guard are globals shared by all pieces. The other functions search the live parts or
 * make scatter velocities.
 */
#include "game/characters/BreakUpPieces.h"

#include "game/characters/AimTarget.h"
#include "game/actions/BoltTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/extras/Extras.h"
#include "game/levels/GamePart.h"
#include "game/sound/GameSfx.h"
#include "game/basics/GameRandom.h"
#include "gameapi/charsys/CharAttachmentInst.h"
#include "gameapi/charsys/CharInst.h"
#include "gameapi/charsys/CharInstDraw.h"
#include "gameapi/charsys/CharSysEngine.h"
#include "gameapi/charsys/CharMaterials.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryquat.h"

#include <cmath>
#include <cstring>

PieceServices gPieceServices;
float gPiecePull[3] = {};
float gClatterGuard = 0.0f;
float gScatterSpeed = 1.0f;
float gScatterLift = 0.0f;

namespace {

constexpr int32_t kMaxPieces = 64;
constexpr int32_t kPullSlot = 9; // the owner word that keeps the pull counter
constexpr float kTwoPi = 6.2831853f;

// The low 16 bits over 65536: from 0 up to, but never reaching, 1.
float Random01() { return static_cast<float>(Game_Random() & 0xFFFF) / 65536.0f; }


void SetPull(EffectPart* p, float v)
{
    // The float may fill only part of the word, so the rest is zeroed first. Piece_PullCount
    // copies the same leading bytes back.
    uintptr_t bits = 0;
    std::memcpy(&bits, &v, sizeof v);
    p->ownerWords[kPullSlot] = bits;
}

bool Live(const EffectPart& p) { return (p.flags & PART_FLAG_ACTIVE) != 0; }

// The attached head lives in owner words 4 (its model) and 5 to 8 (rotation, scale).
constexpr int32_t kHeadModelSlot = 4;
constexpr int32_t kHeadPoseSlot = 5;
// Seven floats take 28 bytes and four 8-byte words hold 32. With 4-byte words the pose would run
// on into slot 9 and overwrite the pull counter.
static_assert(sizeof(uintptr_t) * 4 >= sizeof(float) * 7, "the head pose fits four owner words");

void SetHead(EffectPart* p, const PieceHead& h)
{
    // This word doubles as the marker for a head: Piece_Head takes a null model as none.
    p->ownerWords[kHeadModelSlot] = reinterpret_cast<uintptr_t>(h.model);
    float pose[7];
    std::memcpy(pose, h.rotation, sizeof h.rotation);
    std::memcpy(pose + 4, h.scale, sizeof h.scale);
    std::memcpy(&p->ownerWords[kHeadPoseSlot], pose, sizeof pose);
}

// The head's rotation and scale relative to the piece it rides on.
PieceHead HeadRelativeTo(const CharacterPiece& piece)
{
    PieceHead h;
    h.model = piece.headModel;
    float inverse[16], local[16];
    // Head times inverse piece gives the head in the piece's space, which Piece_DrawHead undoes by
    // multiplying with the part's matrix. The offset between the two is not kept, since PieceHead
    // has no field for it.
    RyMtxInvertAffine(inverse, piece.matrix);
    RyMtxMul(local, piece.headMatrix, inverse);
    float rows[16];
    std::memcpy(rows, local, sizeof rows);
    // Each row's length is the scale on that axis, and dividing by it leaves the pure rotation the
    // quaternion needs. A row (0, 0, -2) gives scale 2 and becomes (0, 0, -1). A row of length
    // zero keeps scale 0 and is not divided.
    for (int r = 0; r < 3; ++r) {
        float* row = rows + r * 4;
        const float len = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
        h.scale[r] = len;
        if (len > 0.0f)
            for (int k = 0; k < 3; ++k)
                row[k] /= len;
    }
    RyMtxToQuat(rows, h.rotation);
    return h;
}

// A copy of the model's material list for a part to own; null without one.
void* CopyMaterials(const CharacterInstance* c, uintptr_t* count)
{
    *count = 0;
    CharInst* inst = c->animation.instance;
    if (!inst || (!inst->materialOverride && !inst->charDef))
        return nullptr;
    const void* from = nullptr;
    int32_t n = 0;
    if (inst->materialOverride) {
        from = inst->materialTable;
        n = inst->materialCount;
    } else {
        // Must come before replacementTable is read on the next line.
        CharDef_EnsureMaterialTables(inst->charDef);
        from = inst->charDef->replacementTable;
        n = 16;
    }
    if (!from || n <= 0)
        return nullptr;
    // The block holds pointers, so the copy is of the list and the materials themselves stay
    // shared.
    const uint32_t bytes = static_cast<uint32_t>(n) * sizeof(RYMTL*);
    void* block = RyMemAlloc(0, bytes, 16, "piece materials");
    if (!block)
        return nullptr;
    // The count is set only once the copy exists, so a null result goes with a count of 0.
    std::memcpy(block, from, bytes);
    *count = static_cast<uintptr_t>(n);
    return block;
}

} // namespace

uint32_t Character_PieceLayers(const CharacterInstance* c, int32_t onlyLayer, int32_t skippedLayer)
{
    if (!c)
        return 0;
    // A layer outside 0 to 31 gives no bit, as shifting by such a number is undefined. Skipping
    // layer -1 or 40 therefore skips nothing.
    const auto bit = [](int32_t layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; };
    // An explicit layer is taken even if the character hides it: with layerMask 0x2D, layer 4
    // gives 0x10. Without one, skipping layer 2 turns 0x2D into 0x29.
    const uint32_t set = onlyLayer >= 0 ? bit(onlyLayer) : c->layerMask;
    return set & ~bit(skippedLayer);
}

void Character_PieceLights(const CharacterInstance* c, float out[7][3])
{
    const PieceServices& s = gPieceServices;
    if (s.sharedLightSet && (Extras_MaskFlags(1u, 0u) & 1u)) {
        // out is a pointer here, so the size is built from its 12-byte rows; sizeof out would give
        // the size of a pointer.
        std::memcpy(out, s.sharedLightSet, 7 * sizeof out[0]);
        return;
    }
    const CharacterLighting& l = c->lighting;
    // Rows 0 to 2 are the colours, 3 to 5 the directions and 6 the ambient, the same layout as the
    // shared set.
    std::memcpy(out[0], l.colours, sizeof l.colours);
    std::memcpy(out[3], l.directions, sizeof l.directions);
    std::memcpy(out[6], l.ambient, sizeof l.ambient);
}

bool Piece_Head(const EffectPart* part, PieceHead* out)
{
    if (!part || !part->ownerWords[kHeadModelSlot])
        return false;
    // out may be null when the caller only asks whether there is a head.
    if (out) {
        out->model = reinterpret_cast<const void*>(part->ownerWords[kHeadModelSlot]);
        float pose[7];
        std::memcpy(pose, &part->ownerWords[kHeadPoseSlot], sizeof pose);
        std::memcpy(out->rotation, pose, sizeof out->rotation);
        std::memcpy(out->scale, pose + 4, sizeof out->scale);
    }
    return true;
}

float Piece_PullCount(const EffectPart* part)
{
    float v = 0.0f;
    if (part) {
        const uintptr_t bits = part->ownerWords[kPullSlot];
        std::memcpy(&v, &bits, sizeof v);
    }
    return v;
}

// Makes one part per piece and returns how many were made, which can be fewer than the pieces if
// Part_Create refuses some. The lights are worked out once for all pieces, while velocity,
// materials and head are set for each one.
int32_t Character_SpawnPieces(CharacterInstance* c, int32_t onlyLayer, int32_t skippedLayer, int32_t bright,
                              float upSpeed, int32_t useStoredVelocity, const uint16_t* heading, float headingSpeed,
                              uint8_t tag)
{
    const PieceServices& s = gPieceServices;
    if (!c)
        return 0;
    CharacterPiece pieces[kMaxPieces];
    const uint32_t layers = Character_PieceLayers(c, onlyLayer, skippedLayer);
    const int32_t n = Character_ModelPieces(c, layers, pieces, kMaxPieces);
    float lights[7][3];
    Character_PieceLights(c, lights);
    // The list entry's class flag 0x2000 (vehicles): their pieces fly on with the body's velocity.
    const bool flag2000 = c->entry && (c->entry->kindFlags & 0x2000u) != 0;
    int32_t made = 0;
    for (int32_t i = 0; i < n && i < kMaxPieces; ++i) {
        PartDesc d = partModule.defaults;
        d.matrix = pieces[i].matrix;
        d.special = pieces[i].special;
        d.gravity = -5.0f;
        // Sideways the spread is -1 to 1, but upwards 0 to 1, so it never throws a piece down. The
        // braces fix the order of the random draws: x, y, z.
        float v[3] = {Random01() * 2.0f - 1.0f, Random01(), Random01() * 2.0f - 1.0f};
        float spin = 0.1f;
        // The stronger burst in the else branch needs both the 0x2000 flag and a nonzero
        // pieceMode. It ignores upSpeed, and flagged characters use neither push nor heading in
        // either branch.
        if (s.pieceMode == 0 || !flag2000) {
            v[1] += upSpeed + (onlyLayer >= 0 ? 1.0f : 0.0f);
            if (!flag2000) {
                // The stored push wins over a heading when both are given. A heading of 0 with
                // speed 3 adds 3 along z and nothing along x.
                if (useStoredVelocity) {
                    for (int k = 0; k < 3; ++k)
                        v[k] += 0.75f * c->push[k];
                } else if (heading) {
                    v[0] += RySinAngle(*heading) * headingSpeed;
                    v[2] += RyCosAngle(*heading) * headingSpeed;
                }
            } else {
                for (int k = 0; k < 3; ++k)
                    v[k] += 0.75f * c->velocity[k];
            }
        } else {
            float lift = 2.0f;
            // A running timer doubles the gravity and triples the lift, so the pieces go up faster
            // and come down harder.
            if (c->regenBlockTimer > 0.0f) {
                d.gravity = -10.0f;
                lift = 6.0f;
            }
            // With a velocity of 40 along x, the piece gets 30 plus a spread of -4 to 4.
            for (int k = 0; k < 3; ++k)
                v[k] = v[k] * 4.0f + 0.75f * c->velocity[k];
            v[1] += lift;
            spin = 0.4f;
        }
        d.velocity = v;
        // The fraction is cut off: 0.1 becomes 6553 and 0.4 becomes 26214. The third axis keeps
        // its default.
        d.spinBase[0] = d.spinBase[1] = static_cast<int32_t>(spin * 65536.0f);
        d.flags |= bright ? kPieceFlagsBright : kPieceFlagsOrdinary;
        d.ownerByte2 = tag;
        d.owner = reinterpret_cast<uintptr_t>(c);
        d.callbacks.onRest = Piece_OnLand;
        d.callbacks.onDrawFilter = Piece_Draw;
        d.callbacks.onUpdate = Piece_Update;
        d.lightSet = lights;
        uintptr_t materials = 0;
        // Each part needs its own block, because the part frees it when it is killed.
        d.renderData = CopyMaterials(c, &materials);
        d.renderParam = materials;
        EffectPart* p = Part_Create(&d, -1);
        if (!p) {
            // No part took over the copy, so it has to be freed here. The loop then goes on with
            // the next piece.
            if (d.renderData)
                RyMemFree(0, d.renderData);
            continue;
        }
        p->lifeLeft = 700.0f + 2.0f * Random01();
        SetPull(p, 0.0f);
        // A piece without a head stores a default PieceHead, whose null model makes Piece_Head
        // return false.
        SetHead(p, pieces[i].head && pieces[i].headModel ? HeadRelativeTo(pieces[i]) : PieceHead{});
        ++made;
    }
    return made;
}

void Piece_OnLand(EffectPart* part)
{
    if (!part)
        return;
    // The late-blink flag is tested first and wins if both are set.
    part->lifeLeft = (part->ownerFlags & kPartBlinkLate)    ? 2.5f
                     : (part->ownerFlags & kPartBlinkEarly) ? 10.0f
                                                            : kPieceLandedLife;
}

int32_t Piece_Draw(EffectPart* part)
{
    // A hidden frame returns before the head is drawn, so the head blinks together with its piece.
    if (!Part_IsShown(part))
        return 0;
    PieceHead head;
    if (Piece_Head(part, &head))
        Piece_DrawHead(part, head);
    return 1;
}

int32_t Piece_DrawHead(const EffectPart* part, const PieceHead& head)
{
    const CharSysRenderServices& r = CharSys_RenderServices();
    if (!part || !head.model || !r.drawModel)
        return 0;
    const auto* model = static_cast<const ResourceRef*>(head.model);
    CharSysSceneInfo scene;
    if (!r.scene || !r.scene(model, 0, &scene) || scene.layerCount <= 0)
        return 0;
    // The head's own rotation and scale, then the part's matrix.
    float local[16];
    RyQuatToMtx(head.rotation, local);
    // Scaling the rows puts the scale before the rotation, the reverse of how HeadRelativeTo took
    // them apart.
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t k = 0; k < 3; ++k)
            local[row * 4 + k] *= head.scale[row];
    // With no offset of its own, the head is drawn at the part's origin.
    local[12] = local[13] = local[14] = 0.0f;
    local[15] = 1.0f;
    float world[16];
    CharSys_MatrixMultiply(local, part->matrix, world);
    uint16_t layers[32];
    // Capped at 32 to fit the layers array; further layers are not drawn.
    const int32_t count = scene.layerCount < 32 ? scene.layerCount : 32;
    for (int32_t i = 0; i < count; ++i)
        layers[i] = static_cast<uint16_t>(i);
    const CharSysModelDraw draw = CharSysModelDraw_Make(model, 0, world, count, layers, nullptr);
    return r.drawModel(&draw);
}

void Piece_Update(EffectPart* part)
{
    if (!part)
        return;
    const float* pull = gPiecePull;
    const bool pulled = pull[0] != 0.0f || pull[1] != 0.0f || pull[2] != 0.0f;
    if (pulled) {
        // The counter grows on each pulled update and is not reset when the pull stops, so
        // separate pulls add up. The tenth update still passes and the eleventh kills the piece.
        const float count = Piece_PullCount(part) + 1.0f;
        SetPull(part, count);
        if (count > 10.0f) {
            Part_Kill(part, 0);
            return;
        }
    }
    const float* v = part->velocity;
    const float speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    const float strength = std::sqrt(pull[0] * pull[0] + pull[1] * pull[1] + pull[2] * pull[2]);
    // The pull is added only while it is stronger than the speed, which keeps a piece from gaining
    // speed without end. At speed 0.5 a pull of 1 the same way gives 1.5, and the next update adds
    // nothing. A zero pull never passes this test.
    if (strength > speed)
        for (int k = 0; k < 3; ++k)
            part->velocity[k] += pull[k];
    // The guard is shared, so one piece's clatter silences all of them until it is back at 0 or
    // below. The volume follows a quarter sine of the speed before the pull: speed 0.5 gives angle
    // 24576, or 135 degrees, and volume 0.71.
    if (gClatterGuard <= 0.0f && speed > 0.0f) {
        const float volume = speed > 1.0f ? 1.0f : RySinAngle(static_cast<int32_t>((1.0f - speed) * 16384.0f) + 16384);
        GameSfx_PlayVolume(kSoundClatter, part->position, volume);
        gClatterGuard = 0.1f;
    }
}

void Part_HitCharactersOn(EffectPart* part)
{
    if (!part)
        return;
    GamePart_HitCharacters(part, 1);
}

void Part_HitCharactersOff(EffectPart* part)
{
    if (!part)
        return;
    GamePart_HitCharacters(part, 0);
}

EffectPart* Parts_FindBySpecial(const RyHSpecial* special)
{
    if (!special)
        return nullptr;
    for (int32_t i = 0; effectParts.parts && i < effectParts.count; ++i) {
        EffectPart& p = effectParts.parts[i];
        // The part holds its own copy of the handle, so the two are compared by content and not by
        // address. The first match in pool order is returned.
        if (Live(p) && RySpecialEqual(&p.special, special))
            return &p;
    }
    return nullptr;
}

// Returns the nearest fitting part that is closer than range and inside the bolt type's cone. The
// grabbed part is returned only if no other fits, and null if none does or the bolt type has no
// cone.
EffectPart* Parts_FindInCone(CharacterInstance* c, const float position[3], const float aim[3], float squareRadius,
                             float range, int32_t useAim, int32_t boltType)
{
    AimCone cone;
    if (!position || !BoltType_AimCone(boltType, &cone))
        return nullptr;
    const float nearDistance = cone.nearSquared, middleDistance = cone.farSquared;
    const uint16_t angles[3] = {cone.closeAngle, cone.middleAngle, cone.farAngle};
    const bool flat = cone.flatten;
    EffectPart* grabbed = gPieceServices.grabbed ? gPieceServices.grabbed(c) : nullptr;
    EffectPart* best = nullptr;
    EffectPart* fallback = nullptr;
    float bestDistance = range;
    for (int32_t i = 0; effectParts.parts && i < effectParts.count; ++i) {
        EffectPart& p = effectParts.parts[i];
        const uint32_t kind = static_cast<uint32_t>(p.kind);
        // A part qualifies by bit 27 of its kind, or by bits 1 and 3 together: 0xA passes, 0x8
        // alone does not.
        if (!Live(p) || !((kind & (1u << 27)) || (kind & 0xAu) == 0xAu))
            continue;
        if (std::fabs(p.position[0] - position[0]) > squareRadius || std::fabs(p.position[2] - position[2]) > squareRadius)
            continue;
        float d[3] = {p.position[0] - position[0], p.position[1] - position[1], p.position[2] - position[2]};
        // A flat cone ignores height in the distance as well as in the angle.
        if (flat)
            d[1] = 0.0f;
        const float distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // Each hit lowers bestDistance, so later parts must be nearer. A distance of zero is
        // refused because the offset is divided by it next.
        if (!(distance < bestDistance) || distance <= 0.0f)
            continue;
        for (float& x : d)
            x /= distance;
        // Without an aim the part's own direction stands in, so the angle between the two is zero.
        float a[3] = {d[0], d[1], d[2]};
        if (useAim && aim) {
            std::memcpy(a, aim, sizeof a);
            if (flat)
                a[1] = 0.0f;
            const float l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
            if (l > 0.0f)
                for (float& x : a)
                    x /= l;
        }
        // Inside the loop this name is an angle and hides the AimCone declared above.
        const uint16_t cone = (useAim && distance < nearDistance) ? angles[0]
                              : distance < middleDistance        ? angles[1]
                                                                 : angles[2];
        const float dot = a[0] * d[0] + a[1] * d[1] + a[2] * d[2];
        // Both vectors have length 1, so the dot product is the cosine of the angle between them,
        // and a larger one means closer to the aim. A cone of 0x1000 is 22.5 degrees and needs
        // more than about 0.924.
        if (!(dot > RyCosAngle(cone)))
            continue;
        // bestDistance is left alone here, so a part further away can still win: with the grabbed
        // part at 2 and another at 3, the one at 3 is returned.
        if (&p == grabbed) {
            fallback = &p;
            continue;
        }
        best = &p;
        bestDistance = distance;
    }
    return best ? best : fallback;
}

void Scatter_Velocity(float out[3], const float* direction, float speed)
{
    if (!out)
        return;
    if (!direction) {
        // Without a direction the speed argument is unused and gScatterSpeed sets the scale. A
        // nonzero gScatterLift, whatever its size, gives an upward part of 1 to 2 times that
        // scale; zero keeps the scatter level.
        const float r0 = static_cast<float>(Game_Random() & 0xFFFF) / 65536.0f;
        const float r1 = static_cast<float>(Game_Random() & 0xFFFF) / 65536.0f;
        const float r2 = static_cast<float>(Game_Random() & 0xFFFF) / 65536.0f;
        out[0] = (2.0f * r0 - 1.0f) * gScatterSpeed;
        out[1] = (gScatterLift != 0.0f ? r1 + 1.0f : 0.0f) * gScatterSpeed;
        out[2] = (2.0f * r2 - 1.0f) * gScatterSpeed;
        return;
    }
    // The direction's two angles, then up turned about Z and X by them less 30 degrees, spread by up to 60.
    const float h = std::sqrt(direction[0] * direction[0] + direction[2] * direction[2]);
    // Angles count 65536 to a turn, so 5461 is 30 degrees and a draw divided by 6 stays below 60.
    // Straight down gives 0 and 32768 here, before the spread.
    const int32_t first = static_cast<int32_t>(std::atan2(direction[0], direction[2]) * (65536.0f / kTwoPi));
    const int32_t second = static_cast<int32_t>(std::atan2(h, direction[1]) * (65536.0f / kTwoPi));
    const int32_t az = first - 5461 + static_cast<int32_t>((Game_Random() & 0xFFFF) / 6);
    const int32_t ax = second - 5461 + static_cast<int32_t>((Game_Random() & 0xFFFF) / 6);
    // (0, 1, 0) about Z by az, then about X by ax.
    const float x = -RySinAngle(az), y1 = RyCosAngle(az);
    // The three factors form a vector of length 1, so the result's length is the speed, however
    // long the direction was.
    out[0] = x * speed;
    out[1] = y1 * RyCosAngle(ax) * speed;
    out[2] = y1 * RySinAngle(ax) * speed;
}

int32_t CharModel_LayerPieces(const RyModel* model, uint32_t layers, const float* world, CharacterPiece* out,
                              int32_t max)
{
    // The joint limit also keeps the bind matrices within the fixed array below.
    if (!model || !world || !out || max <= 0 || model->jointCount <= 0 || model->jointCount > RY_MODEL_MAX_JOINTS ||
        !model->layers)
        return 0;
    alignas(16) float bind[RY_MODEL_MAX_JOINTS][16];
    if (!RyModelComputeJoints(model, 0, nullptr, bind))
        return 0;
    int32_t n = 0;
    auto add = [&](const RyHSpecial* mesh, const float* local) {
        // An empty mesh slot takes up no room in out.
        if (!mesh || n >= max)
            return;
        CharacterPiece& p = out[n++];
        // The caller's array may hold old pieces, so the entry is reset, which also clears its
        // head.
        p = CharacterPiece{};
        if (local)
            CharSys_MatrixMultiply(local, world, p.matrix);
        else
            std::memcpy(p.matrix, world, sizeof p.matrix);
        p.special = mesh;
    };
    for (int32_t k = 0; k < model->layerCount && k < 32; ++k) {
        if (!(layers & (1u << k)))
            continue;
        const RyModelLayer& layer = model->layers[k];
        // A rigid list has one slot per joint, and either list may be null.
        for (RyHSpecial* const* rigid : {layer.rigidA, layer.rigidB})
            for (int32_t j = 0; rigid && j < model->jointCount; ++j)
                add(rigid[j], bind[j]);
        // Skinned meshes belong to no single joint, so they take the world matrix as it is.
        add(layer.skinnedA, nullptr);
        add(layer.skinnedB, nullptr);
    }
    return n;
}

int32_t Character_ModelPieces(CharacterInstance* c, uint32_t layers, CharacterPiece* out, int32_t max)
{
    CharInst* inst = c ? c->animation.instance : nullptr;
    if (!inst || !inst->charDef || !out || max <= 0)
        return 0;
    const RyModel* model = CharSysEngine_ModelOfResource(&inst->charDef->model, inst->lod);
    if (!model)
        return 0;
    // Only whole layers are split: count the pieces layer by layer to find each one's first.
    int32_t n = 0;
    int32_t first[32];
    for (int32_t k = 0; k < 32; ++k) {
        first[k] = -1;
        if (!(layers & (1u << k)) || n >= max)
            continue;
        // Each layer writes behind the ones before it and gets only the room that is left.
        const int32_t got = CharModel_LayerPieces(model, 1u << k, c->model, out + n, max - n);
        if (got > 0)
            first[k] = n;
        n += got;
    }
    for (CharAttachmentInst* a = inst->attachments.first; a; a = a->next) {
        // The layer is checked before it indexes first, where -1 marks a layer that gave no piece.
        // A head on a skipped layer is therefore left out.
        if (a->kind != 1 || !a->model || a->layer < 0 || a->layer >= 32 || first[a->layer] < 0)
            continue;
        CharacterPiece& p = out[first[a->layer]];
        p.head = true;
        p.headModel = a->model;
        // Still a world matrix; HeadRelativeTo later turns it into a pose relative to the piece.
        std::memcpy(p.headMatrix, a->worldMatrix, sizeof p.headMatrix);
        // The first attachment that fits is taken, so at most one piece carries a head.
        break;
    }
    return n;
}
