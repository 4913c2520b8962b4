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
int32_t securityDoorKnockSound = -1;

const SecurityDoorType* SecurityDoor_TypeOf(const GizmoSecurityDoor* d)
{
    if (!d || !securityDoorTypes.records || d->typeIndex < 0 || d->typeIndex >= securityDoorTypes.count)
        return nullptr;
    return &securityDoorTypes.records[d->typeIndex];
}

namespace {
const SecurityDoorType* TypeOf(const GizmoSecurityDoor* d) { return SecurityDoor_TypeOf(d); }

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
        // A guard that walks out pushes the other characters out of the doorway.
        if ((f & kSecDoorGuardShown) && (f & 0x2000) && (d->flags & kGizmoVisible) && (d->flags & kGizmoActive) &&
            gSecurityDoor.pushOut)
            gSecurityDoor.pushOut(d->position, granted ? 0.18f : 0.6f, d->user, 2.0f);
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
                // The knock is answered: the character asks for entry at the open hatch.
                if (Has(t, kSecurityKnockFirst) && !(f & kSecDoorGranted) && d->user)
                    SecurityDoor_TryEnter(d->user, d);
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
                if (d->user && d->engineObjects[0] != -1) {
                    if (guardFinished || !Has(t, kSecurityRedbrick | kSecurityDontCloseHatch))
                        f |= kSecDoorGranted;
                    if ((f & kSecDoorGranted) && Has(t, kSecurityRedbrick) && gSecurityDoor.pushMenu)
                        gSecurityDoor.pushMenu(18);
                } else if (Has(t, kSecurityDontCloseHatch) ? guardFinished
                                                            : d->user == nullptr || d->user->statusBit0) {
                    f |= kSecDoorGranted;
                }
                if (!(f & kSecDoorGranted))
                    break;
            }
            if ((f & 0xC) == kSecDoorRewardDue && gSecurityDoor.spawnRewardStuds) {
                const float ahead[3] = {0.0f, 0.0f, 1.0f};
                float tilted[3], direction[3];
                RyVecRotateX(tilted, ahead, -10922);
                RyVecRotateY(direction, tilted, d->angleY);
                const float from[3] = {d->position[0], d->position[1] + 0.21f, d->position[2]};
                if (gSecurityDoor.spawnRewardStuds(from, direction, 2.0f))
                    f |= kSecDoorRewardGiven;
            }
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
                break;
            }
            if (Has(t, kSecurityAddOutPhase) && d->user && d->user->actionAnimLength <= 0.0f) {
                d->state = kSecSecondPhase;
                SecurityDoor_TryEnter(d->user, d);
            }
            if (d->state == kSecEntryFailed) {
                SecurityDoorCharacter* u = d->user;
                const bool keep = u && u->enabled && gSecurityDoorIds.actionSecurity >= 0 &&
                                  u->action == gSecurityDoorIds.actionSecurity;
                if (!keep) {
                    d->state = kSecHatchOpen;
                    d->user = nullptr;
                }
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
            if (d->user) {
                if (gSecurityDoor.setAction)
                    gSecurityDoor.setAction(d->user, -1);
                d->user->action = -1;
            }
            d->user = nullptr;
            break;
        case kSecSecondPhase:
            if (d->user) {
                d->user->stateBits &= ~0x30000u;
                d->user = nullptr;
                d->state = kSecClosed;
            }
            break;
        case kSecFadeOut:
            if (Has(t, kSecurityFadeAtEnd)) {
                d->state = kSecFinished;
                if (gSecurityDoor.startFadeOut)
                    gSecurityDoor.startFadeOut();
            }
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

void GizmoSecurityDoorManager::PreloadSounds(WorldInfo*, int32_t, int32_t, int32_t)
{
    auto find = [](const char* n) { return gSecurityDoor.sampleIndex && n[0] ? gSecurityDoor.sampleIndex(n) : -1; };
    for (int32_t i = 0; securityDoorTypes.records && i < securityDoorTypes.count; ++i) {
        SecurityDoorType& t = securityDoorTypes.records[i];
        t.openSound = static_cast<int16_t>(find(t.openSoundName));
        t.closeSound = static_cast<int16_t>(find(t.closeSoundName));
    }
    securityDoorKnockSound = find("knock_panel_single");
    if (!gSecurityDoor.addSound)
        return;
    ForEachSecurityDoor(this, [](GizmoSecurityDoor* d) {
        const SecurityDoorType* t = TypeOf(d);
        if (!t)
            return;
        if (t->openSound >= 0)
            gSecurityDoor.addSound(t->openSound);
        if (t->closeSound >= 0)
            gSecurityDoor.addSound(t->closeSound);
        if (std::strcmp(t->name, "Enemy") == 0 && securityDoorKnockSound >= 0)
            gSecurityDoor.addSound(securityDoorKnockSound);
    });
}

GizmoBase* GizmoSecurityDoorManager::CloneGizmo(WorldInfo* level, GizmoBase* from, const float* position, uint16_t,
                                                uint16_t angleY, uint16_t, int32_t)
{
    auto* source = dynamic_cast<GizmoSecurityDoor*>(from);
    if (!level || !source)
        return nullptr;
    auto* d = dynamic_cast<GizmoSecurityDoor*>(CreateGizmo(this, level, position, angleY, 0));
    if (!d)
        return nullptr;
    // The placement and state are the template's; the framework's identity fields stay the clone's.
    d->user = source->user;
    std::memcpy(d->engineObjects, source->engineObjects, sizeof d->engineObjects);
    d->doorFlags = source->doorFlags;
    d->state = source->state;
    std::memcpy(d->standPoint, source->standPoint, sizeof d->standPoint);
    d->partTime = source->partTime;
    d->guardCharacterId = source->guardCharacterId;
    d->typeIndex = source->typeIndex;
    d->guardAlpha = source->guardAlpha;
    std::memcpy(d->linkedName, source->linkedName, sizeof d->linkedName);
    d->SetFlag(kGizmoActive, (source->flags & kGizmoActive) != 0);
    d->SetFlag(kGizmoVisible, (source->flags & kGizmoVisible) != 0);
    if (position)
        d->SetPosition(position);
    d->angleY = angleY;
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
