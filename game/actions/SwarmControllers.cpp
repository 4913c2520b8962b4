// The controllers that find the crowd and march objects of the level's
// scene, run their pack handlers and drive the crowd's wave.
#include "game/actions/SwarmManager.h"

#include "game/basics/GameAngles.h"
#include "ry2api/ry3d/ryscenefile.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr int32_t kMaxChainPoints = 1024;

const char* ObjectName(void* object)
{
    return Vadadaz_LevelPathName(object);
}

// Views the flat floats as xyz triples in place, so the pointer goes stale once the vector is
// resized.
float (*Points(std::vector<float>* v))[3] { return reinterpret_cast<float(*)[3]>(v->data()); }

// Reads an object's path points and returns how many are valid. The buffer keeps its full
// 1024-point size, so callers must go by the count, not by the vector's size. A null object gives
// 0 and leaves the buffer untouched.
int32_t ChainPoints(void* object, std::vector<float>* out)
{
    if (!object)
        return 0;
    out->resize(3 * kMaxChainPoints);
    const int32_t n = Vadadaz_LevelPathPoints(object, Points(out), kMaxChainPoints);
    return std::clamp(n, 0, kMaxChainPoints);
}

// With needActiveGroup set, a handler whose group is missing or inactive is passed over, which
// puts off its build until the group becomes active.
void StepHandlers(KrawlyPackHandler* const* handlers, int32_t count, bool needActiveGroup)
{
    for (int32_t i = 0; i < count; ++i) {
        KrawlyPackHandler* h = handlers[i];
        if (!h || !h->enabled)
            continue;
        if (needActiveGroup && (!h->group || !static_cast<VadadazGroup*>(h->group)->active))
            continue;
        h->Step();
    }
}

// A handler for each listed scene object of the prefix, up to the table's room.
template <typename Controller, typename Create>
void CreateHandlers(Controller* c, const char* prefix, int32_t listed, Create create)
{
    std::vector<void*> objects(static_cast<size_t>(listed));
    // The reported count is clamped to the buffer's size, so a negative or larger result cannot
    // index past it.
    const int32_t n = std::clamp(Vadadaz_ListLevelPaths(prefix, objects.data(), listed), 0, listed);
    for (int32_t i = 0; i < n && c->count < kKrawlyHandlers; ++i)
        if (KrawlyPackHandler* h = create(objects[static_cast<size_t>(i)]))
            c->handlers[c->count++] = h;
}

// Needs no null check: CreateHandlers counts a handler only when its creation succeeded.
template <typename Controller> void EnableAll(Controller* c)
{
    for (int32_t i = 0; i < c->count; ++i)
        c->handlers[i]->enabled = 1;
}

} // namespace

KrawlyPackHandler::KrawlyPackHandler(cVadadazManager* m, void* g, void* s) : group(g), manager(m), source(s) {}

KrawlyPackHandler::~KrawlyPackHandler()
{
    // The manager lets go of the pack before it is freed, so it is not left holding a dead
    // pointer.
    if (pack) {
        if (manager)
            VadadazManager_RemovePack(manager, pack);
        VadadazPack_Free(pack);
    }
}

// Builds the pack once. A failed Build is tried again on the next step, and builtThisFrame is 1
// only during the step in which the build succeeded.
void KrawlyPackHandler::Step()
{
    builtThisFrame = 0;
    if (built)
        return;
    if (Build()) {
        built = 1;
        builtThisFrame = 1;
    }
}

// With a source object the pack follows that object's points and takes its member types from the
// object's name; without one it is a grid of columns by rows at the origin.
bool KrawlyCrowdHandler::Build()
{
    if (pack || !manager)
        return false;
    VadadazPackSpec spec;
    std::strcpy(spec.name, "VelTest");
    spec.yaw = yaw;
    spec.memberSystem = group;
    spec.handler = this;
    std::vector<float> points;
    int32_t n = 0;
    if (source) {
        spec.chainSource = source;
        n = ChainPoints(source, &points);
    } else {
        std::memcpy(spec.position, origin, sizeof spec.position);
        spec.columns = columns;
        spec.rows = rows;
        spec.spacing = 0.25f;
    }
    pack = VadadazManager_AddPack(manager, spec);
    if (!pack)
        return false;
    if (source) {
        // The crowd runs round the object's own spline, read as the marches read theirs.
        VadadazPathSpline levelPath;
        levelPath.path = static_cast<const RySceneSpline*>(source);
        const SwarmSpline* spline = gVadadazServices.objectSpline ? gVadadazServices.objectSpline(source) : &levelPath;
        PackTrack_Init(&track, spline);
        VadadazTypeList list;
        VadadazPack_ParseMemberTypes(&list, manager->Types(), ObjectName(source));
        const float density = manager->settings ? manager->settings->density : 1.0f;
        VadadazPack_PopulateChain(pack, Points(&points), n, list.types, list.count, density);
    } else {
        VadadazPack_Populate(pack);
    }
    return true;
}

KrawlyPackHandler* KrawlyCrowd_Create(KrawlyCrowdController* c, void* object, uint16_t yaw)
{
    VadadazGroup* group = VadadazManager_AddGroup(c->manager, VadadazDefinition_Create(c->manager, object, 0));
    if (!group)
        return nullptr;
    // A failed allocation yields null here, which CreateHandlers skips without using up a table
    // slot.
    return new (std::nothrow) KrawlyCrowdHandler(c->manager, group, object, yaw);
}

KrawlyPackHandler* KrawlyMarch_Create(KrawlyMarchController* c, void* object)
{
    VadadazGroup* group = VadadazManager_AddGroup(c->manager, VadadazDefinition_Create(c->manager, object, 1));
    if (!group)
        return nullptr;
    return new (std::nothrow) KrawlyMarchHandler(c->manager, group, object);
}

// Creates the handlers on the first call, enables them on the second, then turns the wave on each
// later call.
void KrawlyCrowdController_Step(KrawlyCrowdController* c, float dt)
{
    switch (c->state) {
    case 0:
        if (c->crowd)
            CreateHandlers(c, "Crowd", 120, [c](void* o) { return KrawlyCrowd_Create(c, o, 0x4000); });
        c->state = 1;
        break;
    case 1:
        EnableAll(c);
        c->waveAngle = 0;
        // While the period is 0 the state stays at 1, so the angle is held at 0 and the wave
        // starts only once a period is set.
        if (c->manager && c->manager->settings && c->manager->settings->wavePeriod != 0.0f)
            c->state = 2;
        break;
    case 2: {
        const float period = c->manager && c->manager->settings ? c->manager->settings->wavePeriod : 0.0f;
        // A full turn is 65536 units, spread over one period: with period 4 and dt 0.5 the angle
        // grows by 8192, an eighth of a turn. The cast to 16 bits makes it wrap, so 57344 + 8192
        // comes back to 0.
        if (period != 0.0f)
            c->waveAngle = static_cast<int16_t>(static_cast<uint16_t>(
                static_cast<int32_t>(c->waveAngle) + static_cast<int32_t>(65536.0f / period * dt)));
        // The angle is stored signed, so half a turn is held as -32768 and read back here as
        // 32768.
        const uint16_t a = static_cast<uint16_t>(c->waveAngle);
        const float direction[3] = {Angle_Cos16(a), 0.0f, Angle_Sin16(a)};
        if (gVadadazServices.sendWave)
            gVadadazServices.sendWave(c->manager, direction);
        break;
    }
    default:
        break;
    }
    // Runs after the state change, so handlers enabled in this call are also stepped in it. Crowds
    // do not wait for an active group.
    StepHandlers(c->handlers, c->count, false);
}

// Goes through the same create and enable calls as the crowd but has no wave; afterwards it only
// steps handlers whose group is active.
void KrawlyMarchController_Step(KrawlyMarchController* c)
{
    switch (c->state) {
    case 0:
        CreateHandlers(c, "KMarch", 256, [c](void* o) { return KrawlyMarch_Create(c, o); });
        c->state = 1;
        break;
    case 1:
        EnableAll(c);
        c->state = 2;
        break;
    default:
        break;
    }
    StepHandlers(c->handlers, c->count, true);
}
