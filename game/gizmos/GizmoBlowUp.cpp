#include "game/gizmos/GizmoBlowUp.h"

#include "platform/foundation/system/Pending.h"

#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/specials/KuboSpecial.h"
#include "game/specials/SpecialHookup.h"
#include "game/support/GameAngles.h"

#include <cstring>
#include <new>

BlowUpHooks gBlowUpHooks;
int32_t gBlowUpTypeId = -1;

namespace {

constexpr int32_t kSoundShiny = 218;
constexpr int32_t kSoundBreak = 137;

uint16_t ParticleType(const char* name)
{
    return name[0] && gBlowUpHooks.findParticleType ? gBlowUpHooks.findParticleType(name) : kBlowUpNone;
}

bool Has(const BlowUp* b, uint32_t typeBit) { return b->data && (b->data->typeFlags & typeBit) != 0; }

void PlayBreakEffects(BlowUp* b, bool particlesOnly) { BlowUp_PlayEffectsAt(b->data, b->centre, particlesOnly); }

void SpillStuds(BlowUp* b, WorldInfo* level)
{
    const BlowUpData* d = b->data;
    if (d->studValue == 0)
        return;
    int32_t value = int32_t(d->multiplier) * d->studValue;
    // Later breaks of a respawning object give a tenth, in tens.
    if (b->state & kBlowUpValueReduced)
        value = value / 10 / 10 * 10;
    if (value > 0 && gBlowUpHooks.spawnStuds)
        gBlowUpHooks.spawnStuds(level, value, b->centre);
    if (d->respawnDelay > 0.0f)
        b->state |= kBlowUpValueReduced;
}

void CentreFromSpecial(BlowUp* b)
{
    if (b->special) {
        const float* m = b->special->GetMatrix();
        std::memcpy(b->centre, m + 12, sizeof b->centre);
    } else {
        std::memcpy(b->centre, b->position, sizeof b->centre);
    }
}

template <class Visit>
void ForEach(GizmoManager* m, Visit visit)
{
    for (GizmoBase* g = m->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* b = dynamic_cast<BlowUp*>(g))
            visit(b);
}

} // namespace

// The game's effect table does not yet say which reference is the default break.
void BlowUp_PlayDefaultEffectAt(const float* at)
{
    (void)at;
    PENDING("BlowUp_PlayDefaultEffectAt");
}

void BlowUp_PlayEffectsAt(const BlowUpData* data, const float* at, bool particlesOnly)
{
    if (!data || !at)
        return;
    if (gBlowUpHooks.startParticles)
        for (int i = 0; i < 3; ++i)
            if (data->particles[i] != kBlowUpNone)
                gBlowUpHooks.startParticles(data->particles[i], at);
    if (particlesOnly)
        return;
    if (gBlowUpHooks.startTimedEffect)
        for (uint16_t effect : data->timedEffects)
            if (effect != kBlowUpNone)
                gBlowUpHooks.startTimedEffect(effect, at);
}

// A clone's special instance is not touched here: at the level's end the
// world's specials are deleted before its gizmos.
BlowUp::~BlowUp()
{
    BrickSet_Attach(&pieceLink, nullptr);
    if (ownsData)
        delete data;
}

uint32_t BlowUp::GetOutput(int32_t index, int32_t)
{
    static constexpr uint32_t kBits[4] = {kBlowUpBlownUp, kBlowUpPunched, kBlowUpPlugging, kBlowUpPickedUp};
    return index >= 0 && index < 4 && (state & kBits[index]) ? 1 : 0;
}

const char* BlowUp::GetOutputName(int32_t index)
{
    static const char* const kNames[4] = {"BlownUp", "Punched", "Plugging", "BeenPickedUp"};
    return index >= 0 && index < 4 ? kNames[index] : nullptr;
}

void BlowUp::SetActive(int32_t on)
{
    if (((flags & kGizmoActive) != 0) != (on != 0))
        SetFlag(kGizmoActive, on);
    state &= ~(kBlowUpBroken | kBlowUpBlownUp);
}

void BlowUp::SetVisible(int32_t on)
{
    if (special)
        special->SetVisible(on);
    SetFlag(kGizmoVisible, on);
}

void BlowUp::Reset(WorldInfo*)
{
    if (data && ownsData)
        special = data->special;
    flags |= kGizmoVisible | kGizmoActive;
    state &= ~(kBlowUpBroken | kBlowUpBlownUp | kBlowUpHitPending | kBlowUpDecalGrowing);
    respawnTimer = 0.0f;
    CentreFromSpecial(this);
    hitsLeft = data ? int8_t(data->hitCount) : 1;
}

bool BlowUp::LoadData(WorldInfo* level, int32_t v)
{
    if (!data) {
        data = new (std::nothrow) BlowUpData;
        ownsData = data != nullptr;
        if (!data)
            return false;
    }
    BlowUpData& d = *data;
    auto* manager = dynamic_cast<BlowUpManager*>(GizmoSys_GetManager(GizmoWorld_GizmoSys(level), gBlowUpTypeId));
    d.decalSpecial = manager ? manager->defaultDecal : nullptr;
    char text[32];
    GizmoFile_ReadString(name);
    GizmoFile_ReadString(text);
    d.special = text[0] ? SpecialSystem_FindSpecial(Specials_OfLevel(level), text, 1) : nullptr;
    GizmoFile_ReadVec3(position);
    d.soundWord = GizmoFile_ReadU32();
    d.radius = GizmoFile_ReadFloat();
    if (v > 2) {
        BrickSet_Attach(&pieceLink, nullptr);
        GizmoFile_ReadString(pieceLink.ownerName);
    }
    if (v > 3) {
        // The file's order: break 1-3, respawn 1-2, continuous 1-2.
        for (uint16_t& particle : d.particles) {
            GizmoFile_ReadString(text);
            particle = ParticleType(text);
        }
        for (uint16_t& effect : d.timedEffects) {
            GizmoFile_ReadString(text);
            effect = text[0] && gBlowUpHooks.findTimedEffect ? gBlowUpHooks.findTimedEffect(level, text)
                                                               : kBlowUpNone;
        }
        d.typeFlags2 = GizmoFile_ReadU32();
        d.typeFlags = GizmoFile_ReadU32();
        d.studValue = GizmoFile_ReadS32();
        d.multiplier = GizmoFile_ReadU8();
        d.spare = GizmoFile_ReadU8();
    }
    if (v > 3 && v != 4) {
        GizmoFile_ReadString(text);
        if (KuboSpecial* decal = text[0] ? SpecialSystem_FindSpecial(Specials_OfLevel(level), text, 0) : nullptr)
            d.decalSpecial = decal;
        d.axis = GizmoFile_ReadU8() & 7;
        d.decalScale = GizmoFile_ReadFloat();
        d.decalHeightOffset = GizmoFile_ReadFloat();
    }
    if (v > 5) {
        d.decalFlags = uint8_t((GizmoFile_ReadU8() & 1) | ((GizmoFile_ReadU8() & 1) << 1));
        if (v > 7)
            d.sound = uint16_t(GizmoFile_ReadS16());
        if (v >= 9) {
            const int8_t length = GizmoFile_ReadS8();
            char sample[129] = {};
            if (length > 0)
                GizmoFile_ReadBytes(sample, length);
            if (length == 0)
                d.sound = kBlowUpNone;
            else if (length > 0)
                d.sound = gBlowUpHooks.findSample ? gBlowUpHooks.findSample(level, sample) : kBlowUpNone;
        }
    }
    if (v > 9)
        d.respawnDelay = GizmoFile_ReadFloat();
    if (v > 11) {
        d.blastRadius = GizmoFile_ReadFloat();
        d.hitCount = GizmoFile_ReadU8();
    }
    special = d.special;
    return v > 1;
}

int32_t BlowUp::IsHitBy(const float* matrix, const float* point, intptr_t hitObject) const
{
    if (hitObject != -1 && special && hitObject == reinterpret_cast<intptr_t>(special->GetEngineObject()))
        return 1;
    if (!point || !data)
        return 0;
    float p[3] = {point[0], point[1], point[2]};
    if (matrix)
        for (int i = 0; i < 3; ++i)
            p[i] = matrix[i] * point[0] + matrix[4 + i] * point[1] + matrix[8 + i] * point[2] + matrix[12 + i];
    const float r = data->size;
    // Within the radius is also within the cube of that half size.
    const float d[3] = {p[0] - centre[0], p[1] - centre[1], p[2] - centre[2]};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2] <= r * r ? 1 : 0;
}

int32_t BlowUp::TakeHit(WorldInfo* level)
{
    if (!data || !(flags & kGizmoActive) || (state & (kBlowUpBroken | kBlowUpBlownUp)))
        return 0;
    if (hitsLeft > 0 && --hitsLeft > 0) {
        PlayBreakEffects(this, true);
        return 0;
    }
    flags &= ~kGizmoActive;
    SetActive(0);
    if (!Has(this, kBlowUpTypeStaysVisible)) {
        flags &= ~kGizmoVisible;
        SetVisible(0);
    }
    state &= ~kBlowUpHitPending;
    state |= kBlowUpBroken | kBlowUpBlownUp;
    if (!Has(this, kBlowUpTypeNoDecal) && data->decalSpecial) {
        decalGrowTimer = 0.035f;
        state |= kBlowUpDecalGrowing;
    }
    respawnTimer = data->respawnDelay > 0.0f ? data->respawnDelay : 0.0f;
    if (data->sound != kBlowUpNone) {
        if (gBlowUpHooks.playSample)
            gBlowUpHooks.playSample(data->sound, centre);
    } else if (gBlowUpHooks.playGameSound) {
        gBlowUpHooks.playGameSound(Has(this, kBlowUpTypeShiny) ? kSoundShiny : kSoundBreak, centre);
    }
    if (gBlowUpHooks.clearBoltTarget)
        gBlowUpHooks.clearBoltTarget(this);
    PlayBreakEffects(this, false);
    if (pieceLink.set) {
        std::memcpy(pieceLink.position, position, sizeof position);
        pieceLink.position[3] = 1.0f;
        pieceLink.flags |= kBrickLinkPlace;
        BrickSet_SpawnForOwner(&pieceLink, Specials_OfLevel(level), 1.0f);
    }
    SpillStuds(this, level);
    return 1;
}

void BlowUpManager::Update(WorldInfo* level, float frameTime)
{
    const uint32_t frame = gBlowUpHooks.frameCounter ? gBlowUpHooks.frameCounter() : 0;
    ForEach(this, [&](BlowUp* b) {
        if (b->decalGrowTimer > 0.0f) {
            b->decalGrowTimer -= frameTime;
            if (b->decalGrowTimer < 0.0f)
                b->decalGrowTimer = 0.0f;
        }
        if ((b->flags & kGizmoActive) || b->respawnTimer <= 0.0f)
            return;
        b->respawnTimer -= frameTime;
        if (b->respawnTimer <= 0.0f) {
            b->respawnTimer = 0.0f;
            // "BlownUp" stays set until the flow switches the object on again.
            const uint32_t kept = b->state & (kBlowUpBlownUp | kBlowUpValueReduced);
            b->Reset(level);
            b->state |= kept;
            b->SetVisible(1);
            if (gBlowUpHooks.startParticles)
                for (int i = 3; i < 5; ++i)
                    if (b->data && b->data->particles[i] != kBlowUpNone)
                        gBlowUpHooks.startParticles(b->data->particles[i], b->centre);
        } else if (b->respawnTimer < kBlowUpBlinkTime && !Has(b, kBlowUpTypeStaysVisible) && b->special) {
            b->special->SetVisible(frame % 6 < 3 ? 1 : 0);
        }
    });
}

GizmoProgress* BlowUpManager::CreateProgress(WorldInfo*)
{
    if (gizmos.count == 0)
        return nullptr;
    auto* progress = new (std::nothrow) GizmoProgress(4);
    if (!progress)
        return nullptr;
    for (int32_t i = 0; i < 4; ++i)
        if (progress->items[i])
            progress->items[i]->AllocBits(int32_t(gizmos.count));
    return progress;
}

void BlowUpManager::SaveProgress(WorldInfo*, GizmoProgress* progress)
{
    if (!progress || progress->count < 4)
        return;
    int32_t i = 0;
    ForEach(this, [&](BlowUp* b) {
        progress->items[0]->SetBit(i, (b->flags & kGizmoActive) != 0);
        progress->items[1]->SetBit(i, (b->flags & kGizmoVisible) != 0);
        progress->items[2]->SetBit(i, (b->state & kBlowUpBroken) != 0);
        progress->items[3]->SetBit(i, (b->state & kBlowUpBlownUp) != 0);
        ++i;
    });
}

void BlowUpManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    const bool have = progress && progress->count >= 4;
    int32_t i = 0;
    ForEach(this, [&](BlowUp* b) {
        b->Reset(level);
        if (have) {
            b->SetFlag(kGizmoActive, progress->items[0]->GetBit(i));
            b->SetVisible(progress->items[1]->GetBit(i));
            b->state = progress->items[2]->GetBit(i) ? b->state | kBlowUpBroken : b->state & ~kBlowUpBroken;
            b->state = progress->items[3]->GetBit(i) ? b->state | kBlowUpBlownUp : b->state & ~kBlowUpBlownUp;
        }
        ++i;
    });
}

void BlowUpManager::ResolveLinks(WorldInfo* level)
{
    ForEach(this, [level](BlowUp* b) { BrickSetLink_Resolve(&b->pieceLink, level); });
}

GizmoBase* BlowUpManager::NewGizmo(WorldInfo*, const float*, uint16_t) { return new (std::nothrow) BlowUp(); }

GizmoBase* BlowUpManager::CloneGizmo(WorldInfo* level, GizmoBase* from, const float* position, uint16_t angleX,
                                     uint16_t angleY, uint16_t angleZ, int32_t)
{
    auto* source = dynamic_cast<BlowUp*>(from);
    if (!level || !source || !source->data)
        return nullptr;
    auto* b = dynamic_cast<BlowUp*>(CreateGizmo(this, level, position, angleY, 0));
    if (!b)
        return nullptr;
    b->angleX = angleX;
    b->StoreAngleZ(angleZ);
    b->data = source->data; // shared with the template
    b->ownsData = false;
    float m[16];
    Gizmo_MatrixFromAngles(m, b->angleX, b->angleY, angleZ);
    std::memcpy(m + 12, b->position, sizeof b->position);
    m[15] = 1.0f;
    b->special = SpecialSystem_GetInstance(Specials_OfLevel(level), source->data->special, m,
                                           reinterpret_cast<uintptr_t>(b));
    if (b->special)
        b->special->SetAnimFlag29(1);
    b->flags |= kGizmoVisible | kGizmoActive;
    b->state &= ~(kBlowUpBlownUp | kBlowUpAttackTarget | kBlowUpListed);
    b->itemType = -1;
    b->hitsLeft = int8_t(source->data->hitCount);
    CentreFromSpecial(b);
    return b;
}

// A clone deleted in play gives back its own instance of the template's special.
void BlowUpManager::OnGizmoDeleted(GizmoBase* gizmo)
{
    auto* b = dynamic_cast<BlowUp*>(gizmo);
    if (b && b->special && !b->ownsData) {
        b->special->ReleaseInstance();
        b->special = nullptr;
    }
}

GizmoManager* BlowUpManager_Create(WorldInfo*) { return new (std::nothrow) BlowUpManager(); }

int32_t BlowUp_BreakAt(WorldInfo* level, GizmoBase* templateHolder, const float* position)
{
    auto* holder = dynamic_cast<BlowUp*>(templateHolder);
    if (!holder || !holder->data || !holder->manager || !position)
        return 0;
    auto* b = dynamic_cast<BlowUp*>(GizmoManager::CreateGizmo(holder->manager, level, position, 0, 1));
    if (!b)
        return 0;
    // The template's data, without its special: only the effects, sound and studs happen here.
    b->data = holder->data;
    b->ownsData = false;
    std::memcpy(b->centre, position, sizeof b->centre);
    b->SetActive(1);
    const int32_t broke = b->TakeHit(level);
    b->SetActive(0);
    b->SetVisible(0);
    GizmoManager::DeleteGizmo(holder->manager, b, 0);
    return broke;
}

void Blowup_SetProgressDefaults(WorldInfo*, GizmoProgress* progress)
{
    if (!progress)
        return;
    for (int32_t i = 0; i < progress->count && i < 4; ++i)
        if (progress->items[i])
            progress->items[i]->SetAll(i < 2 ? 1 : 0);
}

void Blowup_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "Blowup", "", BlowUpManager_Create);
    descriptor->hooks.resetProgress = Blowup_SetProgressDefaults;
    descriptor->hooks.flags = 0x49C0;
    gBlowUpTypeId = static_cast<int32_t>(typeIndex);
}

namespace {

bool Breakable(const BlowUp* b)
{
    return (b->flags & kGizmoVisible) && (b->flags & kGizmoActive) && !(b->state & kBlowUpBroken) && b->data;
}

bool SegmentReachesSphere(const float* a, const float* b, const float* centre, float radius)
{
    float d[3], f[3];
    for (int i = 0; i < 3; ++i) {
        d[i] = b[i] - a[i];
        f[i] = a[i] - centre[i];
    }
    const float dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    float t = dd > 0.0f ? -(f[0] * d[0] + f[1] * d[1] + f[2] * d[2]) / dd : 0.0f;
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    float sq = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float c = f[i] + t * d[i];
        sq += c * c;
    }
    return sq <= radius * radius;
}

} // namespace

int32_t BlowUpManager::HitBySweep(WorldInfo* level, void* character, const float* points, int32_t count,
                                  float radius, const float* boxMin, const float* boxMax, void* bolt)
{
    if (!points || count <= 0 || !boxMin || !boxMax)
        return 0;
    BlowUp* best = nullptr;
    float bestSq = 1e18f;
    ForEach(this, [&](BlowUp* b) {
        if (!Breakable(b) || !Has(b, kBlowUpTypeBoltTarget))
            return;
        const float r = b->data->size > 0.0f ? b->data->size : b->data->radius;
        for (int i = 0; i < 3; ++i)
            if (b->centre[i] + r < boxMin[i] || b->centre[i] - r > boxMax[i])
                return;
        bool reached = count == 1 && SegmentReachesSphere(points, points, b->centre, r + radius);
        for (int32_t k = 0; k + 1 < count && !reached; ++k)
            reached = SegmentReachesSphere(points + 3 * k, points + 3 * (k + 1), b->centre, r + radius);
        if (!reached)
            return;
        float sq = 0.0f;
        for (int i = 0; i < 3; ++i)
            sq += (b->centre[i] - points[i]) * (b->centre[i] - points[i]);
        if (sq < bestSq) {
            bestSq = sq;
            best = b;
        }
    });
    if (!best)
        return 0;
    if (!gBlowUpHooks.canBeHitBy || gBlowUpHooks.canBeHitBy(level, best, bolt))
        best->TakeHit(level);
    else if (!Has(best, kBlowUpTypeNoBounce) && !(gBlowUpHooks.boltNoBounce && gBlowUpHooks.boltNoBounce(bolt)) &&
             gBlowUpHooks.bounceBolt)
        gBlowUpHooks.bounceBolt(bolt, best);
    if (gBlowUpHooks.hitReport)
        gBlowUpHooks.hitReport(level, best, character);
    return 1;
}

BlowUp* BlowUp_FindAttackTarget(GizmoManager* manager, const float* position, uint16_t heading, float radius,
                                float spread, float, int32_t kind)
{
    if (!manager || !position)
        return nullptr;
    const float fx = Angle_Sin16(heading), fz = Angle_Cos16(heading);
    BlowUp* best = nullptr;
    float bestSq = 0.0f;
    ForEach(manager, [&](BlowUp* b) {
        if (!Breakable(b) || Has(b, kBlowUpTypeNotSought))
            return;
        const float dx = b->centre[0] - position[0], dz = b->centre[2] - position[2];
        const float sq = dx * dx + dz * dz;
        const float reach = radius + b->data->radius;
        if (sq > reach * reach)
            return;
        if (kind != kBlowUpTargetAround) {
            const float ahead = fx * dx + fz * dz, side = fz * dx - fx * dz;
            const float width = spread + b->data->radius;
            if (ahead < 0.0f || side * side > width * width)
                return;
        }
        if (!best || sq < bestSq) {
            best = b;
            bestSq = sq;
        }
    });
    return best;
}

GizmoManager* BlowUp_ManagerOf(WorldInfo* level)
{
    GizmoSys* sys = GizmoWorld_GizmoSys(level);
    return sys ? GizmoSys_GetManager(sys, gBlowUpTypeId) : nullptr;
}

BlowUp* BlowUp_FromRecord(GizmoManager* manager, const void* record)
{
    BlowUp* found = nullptr;
    if (manager && record)
        ForEach(manager, [&](BlowUp* b) {
            if (b == record)
                found = b;
        });
    return found;
}

void BlowUp_ClearAIVisits(BlowUpAIVisits* visits)
{
    if (visits)
        *visits = BlowUpAIVisits{};
}

BlowUp* BlowUp_AISeekTarget(GizmoManager* manager, const float* position, BlowUpAIVisits* visits)
{
    if (!manager || !position || !visits)
        return nullptr;
    constexpr float kReachSq = 10.0f * 10.0f;
    BlowUp* best = nullptr;
    int32_t bestSlot = -1;
    const uint16_t now = uint16_t(gBlowUpHooks.frameCounter ? gBlowUpHooks.frameCounter() : 0);
    int32_t slot = 0;
    auto mark = [&](int32_t i, bool on) {
        visits->bits[i / 32] = on ? visits->bits[i / 32] | (1u << (i % 32)) : visits->bits[i / 32] & ~(1u << (i % 32));
    };
    ForEach(manager, [&](BlowUp* b) {
        const int32_t i = slot++;
        if (i >= kBlowUpVisitSlots)
            return;
        const float dx = b->centre[0] - position[0], dz = b->centre[2] - position[2];
        if (dx * dx + dz * dz > kReachSq || !Breakable(b)) {
            mark(i, false);
            return;
        }
        if (Has(b, kBlowUpTypeTarget) || Has(b, kBlowUpTypeNotSought)) {
            mark(i, true);
            return;
        }
        // The oldest stamp is the one furthest behind now.
        if (!best || uint16_t(now - visits->stamps[i]) > uint16_t(now - visits->stamps[bestSlot])) {
            best = b;
            bestSlot = i;
        }
    });
    if (best) {
        visits->stamps[bestSlot] = now;
        mark(bestSlot, false);
    }
    return best;
}
