// Security doors: registration, placement data, outputs, progress and the
// per-frame state machine of a door.
#include "game/gizmos/GizmoSecurityDoor.h"

#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSecurityDoorTypes.h"
#include "ry2api/rycore/ryangle.h"

#include <algorithm>
#include <cstring>
#include <new>

SecurityDoorHooks gSecurityDoor = {};
int32_t GizmoSecurityDoor_TypeId = -1;

namespace {
const SecurityDoorType* TypeOf(const GizmoSecurityDoor* d)
{
    if (!securityDoorTypes.records || d->typeIndex < 0 || d->typeIndex >= securityDoorTypes.count)
        return nullptr;
    return &securityDoorTypes.records[d->typeIndex];
}

bool Has(const SecurityDoorType* t, uint32_t flag) { return t && (t->flags & flag); }

template <typename F>
void ForEachSecurityDoor(GizmoManager* manager, F&& f)
{
    for (GizmoBase* g = manager->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* d = dynamic_cast<GizmoSecurityDoor*>(g))
            f(d);
}

void PlayAt(int32_t sample, const float* position)
{
    if (sample >= 0 && gSecurityDoor.playSound)
        gSecurityDoor.playSound(sample, position);
}

} // namespace

uint32_t GizmoSecurityDoor::GetOutput(int32_t index, int32_t)
{
    const bool granted = doorFlags & kSecDoorGranted;
    switch (index) {
    case 0: return state == kSecFinished && granted ? 1 : 0;
    case 1: return state == kSecEntryFailed ? 1 : 0;
    case 2: return granted ? 1 : 0;
    default: return 0;
    }
}

const char* GizmoSecurityDoor::GetOutputName(int32_t index)
{
    static const char* const kNames[] = {"Finished", "Failed Entry", "Entry Granted"};
    return index >= 0 && index < 3 ? kNames[index] : nullptr;
}

void GizmoSecurityDoor::SetActive(int32_t on)
{
    if (on) {
        SetFlag(kGizmoActive, 1);
        Reset(manager ? static_cast<GizmoSecurityDoorManager*>(manager)->world : nullptr);
    } else {
        SetFlag(kGizmoActive, 0);
    }
}

void GizmoSecurityDoor::Reset(WorldInfo*)
{
    const SecurityDoorType* t = TypeOf(this);
    const float local[3] = {0.0f, 0.0f, t ? t->standDistance : 0.0f};
    RyVecRotateY(standPoint, local, angleY);
    for (int32_t i = 0; i < 3; ++i)
        standPoint[i] += position[i];
    // No ground is found without the collision system: the height stays 0.
    standPoint[1] = 0.0f;
    SetFlag(kGizmoActive, 1);
    SetFlag(kGizmoVisible, 1);
    doorFlags &= ~kSecDoorGranted;
    state = kSecClosed;
    guardAlpha = 0.0f;
    partTime = 1.0f;
    guardCharacterId = -1;
    doorFlags &= ~0x3F00u;
}

bool GizmoSecurityDoor::LoadData(WorldInfo*, int32_t version)
{
    if (version < 6) {
        GizmoFile_ReadBytes(name, 16);
        name[15] = 0;
        GizmoFile_ReadVec3(position);
    }
    angleY = static_cast<uint16_t>(GizmoFile_ReadS16());
    char typeName[32] = {};
    if (version >= 2)
        GizmoFile_ReadString(typeName);
    typeIndex = static_cast<int8_t>(typeName[0] ? SecurityDoorType_FindByName(typeName) : 0);
    linkedName[0] = 0;
    if (version >= 3)
        GizmoFile_ReadString(linkedName);
    return version >= 5;
}

bool GizmoSecurityDoor::SaveData(WorldInfo*)
{
    GizmoFile_WriteS16(static_cast<int16_t>(angleY));
    const SecurityDoorType* t = TypeOf(this);
    GizmoFile_WriteString(t ? t->name : "");
    GizmoFile_WriteString(linkedName);
    return true;
}

void GizmoSecurityDoorManager::Update(WorldInfo*, float)
{
    ForEachSecurityDoor(this, [](GizmoSecurityDoor* d) { d->doorFlags &= ~(kSecDoorCharacterHere | kSecDoorCharacterAccess); });
}

void GizmoSecurityDoorManager::PostUpdate(WorldInfo* level, float dt)
{
    if (!level)
        return;
    ForEachSecurityDoor(this, [&](GizmoSecurityDoor* d) {
        const SecurityDoorType* t = TypeOf(d);
        if (!t)
            return;
        uint32_t& f = d->doorFlags;
        const bool granted = f & kSecDoorGranted;
        // The guard's animation: with no guard the controller is empty and counts as finished.
        const bool guardFinished = true;
        auto setShown = [&](bool on) { f = on ? (f | kSecDoorGuardShown) : (f & ~kSecDoorGuardShown); };
        setShown(Has(t, kSecurityAlwaysDrawCharacter));
        auto guardLeaving = [&] {
            d->state = kSecGuardLeaving;
            d->partTime = t->hatchLength;
            PlayAt(t->closeSound, d->position);
        };
        switch (d->state) {
        case kSecClosed:
            if (f & kSecDoorCharacterHere) {
                if (Has(t, kSecurityDontCloseHatch) && granted)
                    d->state = kSecFinished;
                else if (!Has(t, kSecurityKnockFirst))
                    d->state = kSecHatchOpening;
            }
            break;
        case kSecHatchOpening:
            if (openSoundLatch) {
                openSoundLatch = 0;
                if (t->leftHatch >= 0 || t->rightHatch >= 0)
                    PlayAt(t->openSound, d->position);
            }
            setShown(true);
            d->partTime += dt * 60.0f * t->hatchRate;
            if (d->partTime >= t->hatchLength) {
                d->partTime = t->hatchLength;
                d->state = kSecHatchOpen;
            }
            break;
        case kSecHatchOpen:
            openSoundLatch = 1;
            setShown(true);
            if (Has(t, kSecurityKnockFirst) ? guardFinished : !(f & kSecDoorCharacterHere))
                guardLeaving();
            break;
        case kSecEntryGranted:
            setShown(true);
            if (!granted) {
                if (Has(t, kSecurityDontCloseHatch) ? guardFinished : d->user == nullptr)
                    f |= kSecDoorGranted;
                else
                    break;
            }
            if ((f & 0xC) == kSecDoorRewardDue)
                f |= kSecDoorRewardGiven;
            if (Has(t, kSecurityKnockFirst) ? guardFinished
                : Has(t, kSecurityDontCloseHatch) ? (f & 0x21) != 0x20 : true)
                guardLeaving();
            break;
        case kSecEntryFailed:
            setShown(true);
            if (Has(t, kSecurityStickOnFail)) {
                d->partTime -= dt;
                if (d->partTime <= 0.0f) {
                    d->state = kSecClosed;
                    d->partTime = 0.0f;
                }
                d->user = nullptr;
            } else if (!d->user) {
                d->state = kSecHatchOpen;
            }
            break;
        case kSecDoorsOpening:
            setShown(true);
            d->partTime += dt * 60.0f * t->doorRate;
            if (d->partTime >= t->doorLength) {
                d->partTime = t->doorLength;
                d->state = Has(t, kSecurityFadeAtEnd) ? kSecFadeOut
                           : Has(t, kSecurityDontCloseHatch) && guardFinished && !granted ? kSecHatchClosing
                                                                                          : kSecFinished;
            }
            break;
        case kSecGuardLeaving:
            setShown(true);
            if (Has(t, kSecurityDontCloseHatch) && !granted)
                break;
            d->state = kSecHatchClosing;
            [[fallthrough]];
        case kSecHatchClosing:
            setShown(true);
            d->partTime -= dt * 60.0f * t->hatchRate;
            if (d->partTime <= 1.0f) {
                d->partTime = 1.0f;
                d->state = kSecClosed;
                if (f & kSecDoorGranted)
                    d->state = kSecDoorsOpening;
            }
            break;
        case kSecFinished:
            d->user = nullptr;
            break;
        case kSecSecondPhase:
            if (d->user) {
                d->user = nullptr;
                d->state = kSecClosed;
            }
            break;
        case kSecFadeOut:
            if (Has(t, kSecurityFadeAtEnd))
                d->state = kSecFinished;
            break;
        default: break;
        }
        const bool open = (d->flags & kGizmoActive) && (d->flags & kGizmoVisible) && !(f & kSecDoorGranted);
        const bool shownState = d->state <= kSecHatchOpen || d->state == kSecGuardLeaving || d->state == kSecHatchClosing;
        const float target = open && shownState ? 1.0f : 0.0f;
        const float step = dt * 4.0f;
        d->guardAlpha = d->guardAlpha < target ? std::min(target, d->guardAlpha + step) : std::max(target, d->guardAlpha - step);
    });
}

GizmoProgress* GizmoSecurityDoorManager::CreateProgress(WorldInfo*)
{
    int32_t n = 0;
    ForEachSecurityDoor(this, [&](GizmoSecurityDoor*) { ++n; });
    if (n == 0)
        return nullptr;
    auto* progress = new (std::nothrow) GizmoProgress(3);
    if (progress)
        for (int32_t i = 0; i < 3; ++i)
            if (progress->items[i])
                progress->items[i]->AllocBits(n);
    return progress;
}

void GizmoSecurityDoor_SetProgressDefaults(WorldInfo*, GizmoProgress* progress)
{
    if (!progress || progress->count < 3)
        return;
    for (int32_t i = 0; i < 3; ++i)
        if (progress->items[i])
            progress->items[i]->SetAll(i < 2 ? 1 : 0);
}

void GizmoSecurityDoorManager::SaveProgress(WorldInfo* level, GizmoProgress* progress)
{
    if (!progress || progress->count < 3 || !progress->items[0] || !progress->items[1] || !progress->items[2])
        return;
    GizmoSecurityDoor_SetProgressDefaults(level, progress);
    int32_t i = 0;
    ForEachSecurityDoor(this, [&](GizmoSecurityDoor* d) {
        progress->items[0]->SetBit(i, (d->flags & kGizmoActive) != 0);
        progress->items[1]->SetBit(i, (d->flags & kGizmoVisible) != 0);
        progress->items[2]->SetBit(i, (d->doorFlags & kSecDoorGranted) != 0);
        ++i;
    });
}

void GizmoSecurityDoorManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    if (!level)
        return;
    SecurityDoorTypes_UpdateLevelValues();
    const bool have = progress && progress->count >= 3 && progress->items[0] && progress->items[1] && progress->items[2];
    int32_t i = 0;
    ForEachSecurityDoor(this, [&](GizmoSecurityDoor* d) {
        d->Reset(level);
        if (have) {
            d->SetFlag(kGizmoActive, progress->items[0]->GetBit(i));
            d->SetFlag(kGizmoVisible, progress->items[1]->GetBit(i));
            if (progress->items[2]->GetBit(i)) {
                // A granted door shows open; the state machine closes the hatch and runs the doors open again.
                d->doorFlags |= kSecDoorGranted;
                d->state = kSecHatchClosing;
                d->user = nullptr;
                d->partTime = 1.0f;
            }
        }
        ++i;
    });
}

GizmoBase* GizmoSecurityDoorManager::NewGizmo(WorldInfo*, const float*, uint16_t)
{
    auto* d = new (std::nothrow) GizmoSecurityDoor();
    if (d)
        d->flags |= kGizmoActive | kGizmoVisible;
    return d;
}

GizmoManager* GizmoSecurityDoorManager_Create(WorldInfo* level)
{
    auto* manager = new (std::nothrow) GizmoSecurityDoorManager();
    if (manager) {
        manager->world = level;
        manager->openSoundLatch = 1;
    }
    return manager;
}

bool SecurityDoor_HasAccess(const SecurityDoorAccessView& c, const GizmoSecurityDoor* door)
{
    const SecurityDoorType* t = door ? TypeOf(door) : nullptr;
    if (!t || !(t->flags & kSecurityCheckAccess))
        return true;
    if (c.mobjIsLetter && t->mobj >= 0)
        return true;
    if (c.allAccess)
        return true;
    const int32_t n = door->typeIndex;
    if (n < 0 || n >= 16)
        return false;
    return ((c.accessMask >> n) & 1) || (c.hasAlt && ((c.altAccessMask >> n) & 1));
}

void SecurityDoor_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "SecurityDoor", "", GizmoSecurityDoorManager_Create);
    descriptor->hooks.resetProgress = GizmoSecurityDoor_SetProgressDefaults;
    descriptor->hooks.flags = 0x1C0;
    GizmoSecurityDoor_TypeId = static_cast<int32_t>(typeIndex);
}
