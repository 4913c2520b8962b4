/*
 * Counts timers down and picks weighted random outputs for gizmos that are made at run time. A
 * create function finds the manager through the type index stored by the matching register
 * function, so registration has to come first. SetActive loads a timer's time or draws a random
 * gizmo's output, and GetOutput only reads that state. The timer manager lowers the times each
 * update and stores them as progress by list position. Both kinds share one list walk and one
 * naming helper.
 */
#include "game/gizmos/GizmoTimer.h"

#include "game/gizmos/GizmoActiveVisibleProgress.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/basics/GameRandom.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {
constexpr int32_t kNameBytes = 32;

// Calls f on the gizmos of type T in list order; a null manager gives no calls. The next link is
// read after f returns, so f must not free or unlink the gizmo it is given.
template <typename T, typename F>
void ForEachOf(GizmoManager* manager, F&& f)
{
    for (GizmoBase* g = manager ? manager->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* t = dynamic_cast<T*>(g))
            f(t);
}

GizmoManager* MakeTimers(WorldInfo*) { return new (std::nothrow) GizmoTimerManager(); }
GizmoManager* MakeRandoms(WorldInfo*) { return new (std::nothrow) GizmoRandomManager(); }

void Name(GizmoSys* sys, GizmoBase* g, const char* tag, const char* base)
{
    char unique[kNameBytes] = {};
    if (!GizmoSys_MakeUniqueName(sys, tag, base ? base : "", unique, kNameBytes))
        unique[0] = 0;
    // The whole zero-filled buffer is copied, so nothing of a longer earlier name stays behind the
    // terminator.
    std::memcpy(g->name, unique, sizeof unique);
    g->name[kNameBytes - 1] = 0;
}

GizmoRandom* CreateRandom(GizmoSys* sys, WorldInfo* level, int32_t count, const uint32_t* weights,
                          const char* prefix)
{
    // A negative type index means the type has not been registered, and creation then yields null.
    GizmoManager* manager = sys && gGizmoRandomType >= 0 ? GizmoSys_GetManager(sys, gGizmoRandomType) : nullptr;
    if (!manager)
        return nullptr;
    auto* g = dynamic_cast<GizmoRandom*>(GizmoManager::CreateGizmo(manager, level, nullptr, 0, 0));
    if (!g)
        return nullptr;
    // The clamp comes before the copy because it also bounds the reads from the caller's array: 12
    // becomes 8 and -1 becomes 0. With null weights the entries stay 0, and no output can be
    // chosen.
    g->outputCount = count < 0 ? 0 : count > kRandomMaxOutputs ? kRandomMaxOutputs : count;
    for (int32_t i = 0; weights && i < g->outputCount; ++i)
        g->weights[i] = weights[i];
    Name(sys, g, "", prefix);
    return g;
}
} // namespace

// ---- timers

uint32_t GizmoTimer::GetOutput(int32_t, int32_t) { return (flags & kGizmoActive) && timeLeft <= 0.0f ? 1 : 0; }

const char* GizmoTimer::GetOutputName(int32_t index) { return index == 0 ? "Ping" : nullptr; }

void GizmoTimer::SetActive(int32_t on)
{
    // A 16-bit draw is spread over the bounds with both ends reachable: with 2 and 5, a draw of 0
    // gives 2, 65535 gives 5 and 32768 about 3.5. Without the random flag the minimum plays no
    // part.
    timeLeft = (timerFlags & kTimerRandom) ? minimum + static_cast<float>(Game_Random() & 0xFFFFu) *
                                                          ((maximum - minimum) / 65535.0f)
                                           : maximum;
    SetFlag(kGizmoActive, on);
}

void GizmoTimerManager::Update(WorldInfo*, float dt)
{
    ForEachOf<GizmoTimer>(this, [dt](GizmoTimer* t) {
        // The countdown ignores the active flag. The test lets a time of exactly 0 drop once more,
        // so 1.0 in steps of 0.25 ends at -0.25 and stays there, still counting as run out.
        if (t->timeLeft >= 0.0f)
            t->timeLeft -= dt;
    });
}

GizmoProgress* GizmoTimerManager::CreateProgress(WorldInfo*)
{
    int32_t n = 0;
    ForEachOf<GizmoTimer>(this, [&](GizmoTimer*) { ++n; });
    return GizmoProgress_CreateActiveVisibleBytes(n);
}

namespace {
// Progress is used only with all three sets present: active bits, visible bits and the seconds
// bytes.
bool Complete(const GizmoProgress* p) { return p && p->count >= 3 && p->items[0] && p->items[1] && p->items[2]; }
} // namespace

void GizmoTimerManager::SaveProgress(WorldInfo* level, GizmoProgress* progress)
{
    if (!Complete(progress))
        return;
    GizTimer_ClearProgress(level, progress);
    // The list position is the key. LoadProgress counts in the same way, so the list order must be
    // the same at save and load.
    int32_t i = 0;
    ForEachOf<GizmoTimer>(this, [&](GizmoTimer* t) {
        progress->items[0]->SetBit(i, (t->flags & kGizmoActive) != 0);
        progress->items[1]->SetBit(i, (t->flags & kGizmoVisible) != 0);
        // Whole seconds in one byte: longer times wrap.
        const double seconds = std::ceil(static_cast<double>(t->timeLeft));
        // Rounding up keeps a started second: 0.2 is stored as 1, not as a timer that has run out.
        // A time below 0 is stored as 0.
        const int64_t whole = seconds > 0.0 ? static_cast<int64_t>(seconds) : 0;
        progress->items[2]->SetByte(i, static_cast<uint8_t>(whole & 0xFF));
        ++i;
    });
}

void GizmoTimerManager::LoadProgress(WorldInfo*, GizmoProgress* progress)
{
    const bool have = Complete(progress);
    int32_t i = 0;
    ForEachOf<GizmoTimer>(this, [&](GizmoTimer* t) {
        // Without complete progress the timers end up inactive, invisible and at 0. The flags are
        // set directly because SetActive would load a fresh time and, for a random timer, use up a
        // number from the game's generator.
        t->flags &= ~(kGizmoActive | kGizmoVisible);
        t->timeLeft = 0.0f;
        if (have) {
            t->SetFlag(kGizmoActive, progress->items[0]->GetBit(i));
            t->SetFlag(kGizmoVisible, progress->items[1]->GetBit(i));
            t->timeLeft = static_cast<float>(progress->items[2]->GetByte(i));
        }
        ++i;
    });
}

GizmoBase* GizmoTimerManager::NewGizmo(WorldInfo*, const float*, uint16_t) { return new (std::nothrow) GizmoTimer(); }

// Copies the bounds and the random flag but not the template's remaining time. A template of
// another type gives null.
GizmoBase* GizmoTimerManager::CloneGizmo(WorldInfo* level, GizmoBase* templateGizmo, const float* position, uint16_t,
                                         uint16_t angleY, uint16_t, int32_t)
{
    auto* from = dynamic_cast<GizmoTimer*>(templateGizmo);
    if (!from)
        return nullptr;
    auto* t = dynamic_cast<GizmoTimer*>(CreateGizmo(this, level, position, angleY, 0));
    if (!t)
        return nullptr;
    t->maximum = from->maximum;
    t->minimum = from->minimum;
    // Only the random bit comes from the template; other bits keep the value the new timer already
    // has.
    t->timerFlags = (t->timerFlags & ~kTimerRandom) | (from->timerFlags & kTimerRandom);
    return t;
}

void GizTimer_ClearProgress(WorldInfo*, GizmoProgress* progress) { GizmoProgress_DefaultActiveVisibleBytes(progress); }

void GizTimer_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "GizTimer", "", MakeTimers);
    descriptor->hooks.resetProgress = GizTimer_ClearProgress;
    descriptor->hooks.flags = 0;
    gGizmoTimerType = static_cast<int32_t>(typeIndex);
}

GizmoTimer* GizmoTimer_Create(GizmoSys* sys, float a, float b, int32_t random, const char* name)
{
    GizmoManager* manager = sys && gGizmoTimerType >= 0 ? GizmoSys_GetManager(sys, gGizmoTimerType) : nullptr;
    if (!manager)
        return nullptr;
    auto* t = dynamic_cast<GizmoTimer*>(GizmoManager::CreateGizmo(manager, manager->context, nullptr, 0, 0));
    if (!t)
        return nullptr;
    // Sorting the arguments keeps maximum - minimum from going negative in SetActive: 0 and 1 give
    // the same timer as 1 and 0.
    t->maximum = a > b ? a : b;
    t->minimum = a > b ? b : a;
    t->timerFlags = (random & 1) ? kTimerRandom : 0;
    Name(sys, t, "", name);
    return t;
}

// ---- random gizmos

uint32_t GizmoRandom::GetOutput(int32_t index, int32_t)
{
    // The test for chosen >= 0 keeps an index of -1 from matching the "nothing chosen" value.
    return (flags & kGizmoActive) && chosen >= 0 && index == chosen ? 1 : 0;
}

const char* GizmoRandom::GetOutputName(int32_t) { return "Random Output"; }

// Adds up the weights until the sum reaches the roll. With {50, 50}, a draw of 32768 scales to 50
// and gives a roll of 51; the first sum of 50 falls short, the second reaches 100, and output 1 is
// chosen.
void GizmoRandom::Choose()
{
    chosen = -1;
    // Adding 1 makes the lowest roll 1, so a leading weight of 0 is never picked.
    const int32_t roll = static_cast<int32_t>(static_cast<float>(Game_Random() & 0xFFFFu) * 1.5259022e-5f * 100.0f) + 1;
    uint32_t total = 0;
    for (int32_t i = 0; i < outputCount && i < kRandomMaxOutputs; ++i) {
        total += weights[i];
        if (total >= static_cast<uint32_t>(roll)) {
            chosen = i;
            return;
        }
    }
}

void GizmoRandom::SetActive(int32_t on)
{
    // Each activation draws again, even when the gizmo is already active.
    if (on) {
        flags |= kGizmoActive;
        Choose();
    } else {
        flags &= ~kGizmoActive;
    }
}

GizmoBase* GizmoRandomManager::NewGizmo(WorldInfo*, const float*, uint16_t) { return new (std::nothrow) GizmoRandom(); }

GizmoBase* GizmoRandomManager::CloneGizmo(WorldInfo* level, GizmoBase* templateGizmo, const float* position,
                                          uint16_t, uint16_t angleY, uint16_t, int32_t)
{
    auto* from = dynamic_cast<GizmoRandom*>(templateGizmo);
    if (!from)
        return nullptr;
    auto* r = dynamic_cast<GizmoRandom*>(CreateGizmo(this, level, position, angleY, 0));
    if (!r)
        return nullptr;
    // The clamped count also sets the size of the copy below, which keeps it inside both weight
    // arrays.
    r->outputCount = from->outputCount < 0 ? 0 : from->outputCount > kRandomMaxOutputs ? kRandomMaxOutputs
                                                                                      : from->outputCount;
    std::memcpy(r->weights, from->weights, sizeof(uint32_t) * static_cast<size_t>(r->outputCount));
    return r;
}

void GizRandom_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "GizRandom", "rnd_", MakeRandoms);
    descriptor->hooks.flags = 0;
    gGizmoRandomType = static_cast<int32_t>(typeIndex);
}

GizmoRandom* GizmoRandom_Create(WorldInfo* level, int32_t outputCount, const uint32_t* weights, const char* prefix)
{
    return CreateRandom(GizmoWorld_GizmoSys(level), level, outputCount, weights, prefix);
}

// For another type of gizmo the three outputs are left untouched.
bool GizmoTimer_FlowSettings(GizmoHead* head, float* first, float* second, bool* randomTime)
{
    auto* t = dynamic_cast<GizmoTimer*>(Gizmo_AsBase(head));
    if (!t)
        return false;
    *first = t->maximum;
    *second = t->minimum;
    *randomTime = (t->timerFlags & kTimerRandom) != 0;
    return true;
}

int32_t GizmoRandom_FlowSettings(GizmoHead* head, int32_t* chances)
{
    auto* r = dynamic_cast<GizmoRandom*>(Gizmo_AsBase(head));
    if (!r)
        return 0;
    // Entries past the output count are not written, so the caller has to go by the returned
    // count.
    for (int32_t i = 0; i < r->outputCount; ++i)
        chances[i] = static_cast<int32_t>(r->weights[i]);
    return r->outputCount;
}
