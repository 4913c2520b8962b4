/*
 * Runs a level's swarm from its settings line to its drawing. The settings must be read before
 * VadadazManager_Create, which makes no manager without them; gLevelSwarm holds both. Each update
 * then rebuilds if asked, steps the controllers that supply packs, fills or fits the packs, steps
 * the members and hands their arrays to the groups, which Render draws. A member is a small state
 * machine: its behaviour picks the step function, and the restart flag tells that function to
 * begin afresh. Members sit in a chain owned by their pack, so code that moves or removes a record
 * must mend that chain.
 */
#include "game/actions/SwarmManager.h"

#include "game/gizmos/GizmoMessages.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameAngles.h"
#include "game/levels/LevelPaths.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelContainer.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryd3dstate.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/ryrandom.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

// The settings here are owned and freed by VadadazSwarm_ClearSettings. The manager is only
// referred to, and its destructor takes it out again.
VadadazSwarmRecord gLevelSwarm;
cGameKreepyKrawlyComplexHandler gKreepyKrawlyHandler;

namespace {

// An object event's class, by its number in the running class registry.
const char* ObjectEventClassName(const FrameworkEventData* event)
{
    // The cast is right for object events only, so callers check the event type first.
    const int32_t n = event ? static_cast<const FrameworkEventObjectClassData*>(event)->classNumber : -1;
    const EdClassRecord* c = EdClassRegistry_GetClass(&gEdClassRegistry, n);
    return c ? c->name : nullptr;
}
// The type's model with its animation at the member's time.
void DrawMember(const KrawlyBigBugDovanTest* m, const float* matrix)
{
    const RyHSpecial* model = m && m->animation ? static_cast<const RyHSpecial*>(m->animation->model) : nullptr;
    if (!model || !matrix)
        return;
    // Members of one type share a model, so the time is set right before each draw; otherwise a
    // member would show another one's pose.
    RySpecialSetAnimTime(model, m->animTime);
    RySpecialDraw(model, matrix, nullptr);
}
} // namespace

int32_t Vadadaz_RandomInt(int32_t lo, int32_t hi)
{
    // Both ends are included: 2 and 5 give RyRand() % 4, so 0 to 3, added to 2. An empty or
    // reversed range returns lo without using up a random number.
    return hi <= lo ? lo : lo + static_cast<int32_t>(RyRand() % static_cast<uint32_t>(hi - lo + 1));
}
float Vadadaz_RandomFloat() { return RyRandFloat(); }

// The level's paths are the scene's point chains: listed by name prefix
// (without case), named, and read point by point.
int32_t Vadadaz_ListLevelPaths(const char* prefix, void** out, int32_t max)
{
    // The results are the world's own RySceneSpline objects, passed on as plain pointers.
    // Vadadaz_LevelPathName and Vadadaz_LevelPathPoints cast them back, so they must be given
    // nothing else but null.
    const size_t n = prefix ? std::strlen(prefix) : 0;
    int32_t found = 0;
    const int32_t count = Paths_Count(gCurrentWorld);
    for (int32_t i = 0; i < count && found < max; ++i) {
        RySceneSpline* path = Paths_GetSpline(gCurrentWorld, i);
        if (path && path->name && RyStrNICmp(path->name, prefix ? prefix : "", static_cast<uint32_t>(n)) == 0)
            out[found++] = path;
    }
    return found;
}
const char* Vadadaz_LevelPathName(void* object)
{
    return object ? static_cast<const RySceneSpline*>(object)->name : nullptr;
}
int32_t Vadadaz_LevelPathPoints(void* object, float (*out)[3], int32_t max)
{
    const auto* path = static_cast<const RySceneSpline*>(object);
    // Writes no more than max points and returns how many were written; a null path or one without
    // data gives 0.
    const int32_t n =
        path && path->points.data ? static_cast<int32_t>(std::min<uint32_t>(path->points.count, uint32_t(max))) : 0;
    for (int32_t i = 0; i < n; ++i) {
        out[i][0] = path->points.data[i].x;
        out[i][1] = path->points.data[i].y;
        out[i][2] = path->points.data[i].z;
    }
    return n;
}
// Services start unset. Without findAnimation the member types get no models and their members are
// not drawn; without objectSpline a march object is read as a level path itself.
VadadazServices gVadadazServices = {
    .findAnimation = nullptr,
    .objectSpline = nullptr,
    .sendWave = nullptr,
};

// The place in this table is the member type's index, so "Spider" is type 8. A null name leaves
// its type empty when the types are loaded.
const char* const kVadadazTypeNames[kVadadazMemberTypes] = {
    "StudentBoy1", "StudentGirl1", "StudentBoy2", "StudentGirl2", "StudentBoy3",
    "StudentGirl3", "StudentBoy4", "StudentGirl4", "Spider", nullptr,
};

// ---- settings ----

namespace {

// Reads "50%" and "0.5" alike as 0.5, since strtof stops at the percent sign. On failure the value
// is left alone, but the word has been taken from the line all the same.
bool ReadDensity(RyParser* parser, float* density)
{
    char word[64];
    if (!RyParReadWord(parser, word, sizeof word))
        return false;
    char* end = nullptr;
    const float value = std::strtof(word, &end);
    if (end == word)
        return false;
    *density = std::strchr(word, '%') ? value / 100.0f : value;
    return true;
}

} // namespace

// Starts from the defaults, so nothing carries over from an earlier line. Unknown words are
// skipped, and of several test modes the last one on the line counts.
void VadadazSettings_Read(RyParser* parser, VadadazSettings* s)
{
    *s = VadadazSettings{};
    char word[64];
    while (parser && RyParReadWord(parser, word, sizeof word)) {
        if (RyStrICmp(word, "VelmarTest") == 0 || RyStrICmp(word, "VelmarTestBox") == 0)
            s->testMode = 1;
        else if (RyStrICmp(word, "VelmarTestCrowd") == 0)
            s->testMode = 2;
        else if (RyStrICmp(word, "MexicanWave") == 0) {
            float period = 0.0f;
            if (ReadDensity(parser, &period))
                s->wavePeriod = period;
        } else if (RyStrICmp(word, "MarchTest") == 0)
            s->marchTest = 1;
        else if (RyStrICmp(word, "Wii") == 0) {
            // This density counts up to shader model 5 and the "NextGen" one from 6 on, so a line
            // can carry both and just one takes effect.
            float d = s->density;
            // The number is read either way so it is not taken for a word.
            if (ReadDensity(parser, &d) && RyShaderModelLevel <= 5)
                s->density = d;
        } else if (RyStrICmp(word, "NextGen") == 0) {
            float d = s->density;
            if (ReadDensity(parser, &d) && RyShaderModelLevel >= 6)
                s->density = d;
        }
    }
}

// The order matters: clearing the old settings after storing the new ones would free the new ones.
// A manager that already exists is switched over last. If the allocation fails, the old settings
// stay in force.
void VadadazManager_LevelKeyword(RyParser* parser, LevelRecord*)
{
    VadadazSettings* s = new (std::nothrow) VadadazSettings;
    if (!s)
        return;
    VadadazSettings_Read(parser, s);
    VadadazSwarm_ClearSettings();
    gLevelSwarm.settings = s;
    if (gLevelSwarm.manager)
        gLevelSwarm.manager->settings = s;
}

void VadadazSwarm_ClearSettings()
{
    // The manager lets go of the settings before they are freed, so its later updates test a null
    // pointer and not a dangling one.
    if (gLevelSwarm.manager && gLevelSwarm.manager->settings == gLevelSwarm.settings)
        gLevelSwarm.manager->settings = nullptr;
    delete gLevelSwarm.settings;
    gLevelSwarm.settings = nullptr;
}

// ---- members ----

bool VadadazGrid_CellPlane(const SwarmGrid* grid, float x, float z, VadadazGroundPlane* plane, float* fx, float* fz)
{
    if (!grid || !grid->rows || grid->cellsX <= 0 || grid->cellsZ <= 0)
        return false;
    // With an origin of -2 and cells of 2 units, x = 3.5 gives 5.5 * 0.5 = 2.75: column 2, and fx
    // = 0.75 inside it.
    const float gx = (x - grid->origin[0]) * grid->inverseCellSize;
    const float gz = (z - grid->origin[2]) * grid->inverseCellSize;
    // Casting a value that is not finite to an integer is undefined, so it is turned away here.
    // The clamp below also works on floats, which keeps far-off positions from overflowing the
    // cast.
    if (!std::isfinite(gx) || !std::isfinite(gz))
        return false;
    // Outside the grid the nearest edge cell holds.
    const int32_t column = static_cast<int32_t>(std::clamp(std::floor(gx), 0.0f, static_cast<float>(grid->lastX)));
    const int32_t row = static_cast<int32_t>(std::clamp(std::floor(gz), 0.0f, static_cast<float>(grid->lastZ)));
    const SwarmGridCell* cells = grid->rows[row];
    if (!cells)
        return false;
    *plane = VadadazGroundPlane{cells[column].floorHeight, 0.0f, 0.0f, 0.0f};
    *fx = gx - static_cast<float>(column);
    *fz = gz - static_cast<float>(row);
    return true;
}

// The ground rises along each side of the cell, and cross adds a twist. Height 1, slopes 2 and 4,
// no cross, at (0.5, 0.25) give 1 + 1 + 1 = 3. The planes made by VadadazGrid_CellPlane are flat,
// so there the fractions change nothing.
float VadadazGround_Height(const VadadazGroundPlane& p, float fx, float fz)
{
    return p.height + fx * (fz * p.cross + p.slopeX) + fz * p.slopeZ;
}

namespace {

// The member's swarm grid keeps one floor height a cell (sampled from the
// collision world when the swarm is made): a flat plane at it.
float GroundUnder(const KrawlyBigBugDovanTest* m)
{
    // Without a group, or without a usable grid, the ground is taken to be at height 0.
    const VadadazGroup* g = VadadazMember_Group(m);
    VadadazGroundPlane plane;
    float fx = 0.0f, fz = 0.0f;
    if (!VadadazGrid_CellPlane(g ? g->swarm.grid : nullptr, m->position[0], m->position[2], &plane, &fx, &fz))
        return 0.0f;
    return VadadazGround_Height(plane, fx, fz);
}

// The cell step of every behaviour; the cell's layer bits ride in bits 12-13.
void CellStep(KrawlyBigBugDovanTest* m) { m->direction = static_cast<uint8_t>(m->heading >> 8); }

// Alternates between idling for two to five rounds and one clap. A member without an animation has
// zero frames, so VadadazMember_Advance reports an end at each step and the rounds run down at
// once.
void CrowdStep(KrawlyBigBugDovanTest* m, float dt, bool restart)
{
    if (restart) {
        // Read before VadadazMember_StartAnim overwrites it. A member coming out of a wave goes
        // straight to idle; the others have one chance in ten to begin with a clap.
        const uint8_t was = m->animState;
        m->cycles = Vadadaz_RandomInt(2, 5);
        m->rate = 25.0f + Vadadaz_RandomFloat() * 10.0f;
        if (was == kVadadazWave) {
            VadadazMember_StartAnim(m, kVadadazIdle);
        } else {
            VadadazMember_StartAnim(m, Vadadaz_RandomFloat() < 0.1f ? kVadadazClap : kVadadazIdle);
            // A random starting frame keeps the crowd out of step. It has to follow
            // VadadazMember_StartAnim, which sets the time to 0.
            if (m->animation)
                m->animTime = Vadadaz_RandomFloat() * m->animation->frameCount;
        }
    }
    CellStep(m);
    if (m->animState == kVadadazIdle) {
        if (VadadazMember_Advance(m, dt, m->rate)) {
            m->rate = 25.0f + Vadadaz_RandomFloat() * 10.0f;
            // A looping idle reports its end each time it wraps, so cycles counts whole rounds and
            // the clap begins on a round's last frame.
            if (--m->cycles <= 0)
                VadadazMember_StartAnim(m, kVadadazClap);
        }
    } else if (m->animState == kVadadazClap) {
        if (VadadazMember_Advance(m, dt, m->rate)) {
            m->cycles = Vadadaz_RandomInt(2, 5);
            VadadazMember_StartAnim(m, kVadadazIdle);
        }
    } else {
        VadadazMember_StartAnim(m, kVadadazClap);
    }
}

// A hop starts upward at speed 1 and loses 2 a second, so it peaks after about half a second,
// roughly a quarter unit up. The animation goes on after landing, but the position stays fixed.
void HopStep(KrawlyBigBugDovanTest* m, float dt, bool restart)
{
    if (restart) {
        m->animState = kVadadazNoAnimState;
        m->coin = Vadadaz_RandomFloat() < 0.5f ? 1 : 0;
        m->verticalSpeed = 1.0f;
        m->landed = 0;
    }
    CellStep(m);
    if (m->animState != kVadadazHop)
        VadadazMember_StartAnim(m, kVadadazHop);
    else
        VadadazMember_Advance(m, dt, 30.0f);
    if (m->landed)
        return;
    // A hop moves along the heading's axis, while FollowPathStep walks against it. The signs
    // differ on purpose of the two movements, so the headings cannot be swapped between them.
    m->position[0] += 2.0f * dt * Angle_Sin16(m->heading);
    m->position[2] += 2.0f * dt * Angle_Cos16(m->heading);
    m->position[1] += m->verticalSpeed * dt;
    m->verticalSpeed -= 2.0f * dt;
    const float ground = GroundUnder(m);
    // Landing counts only on the way down; otherwise a member starting at or just under the floor
    // would be stopped before it rose.
    if (m->position[1] < ground && m->verticalSpeed < 0.0f) {
        m->position[1] = ground;
        m->landed = 1;
    }
}

} // namespace

// Returns the heading change that brings the walking direction, which is opposite to (dx, dz),
// toward the target offset (ox, oz). The ratio r is the cotangent of the angle still to turn:
// under the root of 3, more than 30 degrees off, the large step applies. Direction (0, 1) and
// offset (1, -1) give cross 1, dot -1 and r = 1, so the result is -largeStep * factor.
float VadadazSteer_Turn(const VadadazSteering& s, float dx, float dz, float ox, float oz, float factor)
{
    constexpr float kRoot3 = 1.73205f;
    const float cross = dz * ox - dx * oz;
    const float dot = ox * dx + dz * oz;
    if (cross < 0.0f) {
        const float r = dot / cross;
        if (r < kRoot3)
            return s.largeStep * factor;
        // Nearly on course the turn shrinks as r grows, which stops the member swinging from side
        // to side. The factor is left out here.
        return r >= s.fineLimit ? s.fineLimit * s.fineGain / r : s.smallStep * factor;
    }
    // The target lies exactly on the axis. Ahead, or right underfoot, no turn is needed; straight
    // behind, either side would do and the negative one is taken.
    if (cross == 0.0f)
        return dot <= 0.0f ? 0.0f : -s.largeStep;
    const float r = -dot / cross;
    if (r < kRoot3)
        return -s.largeStep * factor;
    return r >= s.fineLimit && r != 0.0f ? -(s.fineLimit * s.fineGain / r) : -s.smallStep * factor;
}

namespace {

// Squared and horizontal, so limits must be squared too: 0.01 stands for a distance of 0.1.
float SquaredReach(const KrawlyBigBugDovanTest* m)
{
    const float dx = m->target[0] - m->position[0], dz = m->target[2] - m->position[2];
    return dx * dx + dz * dz;
}

// Walks the member's group path: a new target when the last one is reached
// (or when lost), steering toward it, and a step at the normal or lost speed.
void FollowPathStep(KrawlyBigBugDovanTest* m, float dt, bool restart)
{
    // The target is set to the member's own place with distance 0, so the reached test below
    // passes at once and this same step picks a real target.
    if (restart) {
        std::memcpy(m->target, m->position, 3 * sizeof(float));
        m->target[3] = 0.0f;
        m->targetDistance = 0.0f;
        m->offPath = 0;
        m->animState = kVadadazNoAnimState;
    }
    CellStep(m);
    VadadazSteering steer;
    // Without a group there is no steering, and the member neither moves nor animates.
    if (!VadadazCorridor_Steering(m, &steer))
        return;
    const int32_t node = VadadazCorridor_Node(m, m->position);
    // A lost member keeps its last node, which is the segment it is led back to.
    if (node >= 0)
        m->pathNode = node;
    const bool lost = node < 0;
    const float reach = SquaredReach(m);
    // A target is reached within 0.1 units, but only once the member stops getting closer. A
    // squared reach of 0.0025 after 0.0036 keeps the target; 0.004 after 0.0025 replaces it. A
    // member that has just left the corridor gets a new target at once, and offPath keeps that
    // from repeating each step.
    if ((reach <= 0.01f && reach >= m->targetDistance) || (lost && !m->offPath)) {
        float found[4] = {};
        bool got = m->pathNode >= 0 && VadadazCorridor_Target(m, m->pathNode, found, m->position, 0.4f, 0.4f, lost);
        // The look-ahead ran past this segment, so the member is put on the start edge of the next
        // one. After the last segment that is node 0, and the member jumps back to the path's
        // beginning.
        if (!got && m->pathNode >= 0) {
            const int32_t next = VadadazCorridor_NextNode(m, m->pathNode);
            if (next >= 0) {
                m->pathNode = next;
                VadadazCorridor_Place(m, next);
                got = VadadazCorridor_Target(m, next, found, m->position, 0.4f, 0.4f, lost);
            }
        }
        if (got) {
            // The fourth value of the target is the lost mark set by VadadazCorridor_Target. If no
            // target was found, the old one and its mark stay.
            m->offPath = found[3] != 0.0f ? 1 : 0;
            std::memcpy(m->target, found, sizeof found);
        }
        // Measured again because the target, and after a placement the position as well, has
        // changed.
        m->targetDistance = SquaredReach(m);
    } else {
        m->targetDistance = reach;
    }
    // Read only now, since VadadazCorridor_Place may have given the member a new heading.
    const float dirX = Angle_Sin16(m->heading), dirZ = Angle_Cos16(m->heading);
    const float turn = VadadazSteer_Turn(steer, dirX, dirZ, m->target[0] - m->position[0],
                                         m->target[2] - m->position[2], lost ? 3.0f : 1.0f);
    // The cast wraps around the full circle: 65530 plus a turn of 10 gives 4. A lost member passes
    // a factor of 3 for its coarse turns and so comes back faster.
    m->heading = static_cast<uint16_t>(m->heading + static_cast<int32_t>(std::lround(turn)));
    // The step is per update, not scaled by the frame time.
    const float speed = lost ? m->speeds[1] : m->speeds[0];
    m->position[0] -= speed * Angle_Sin16(m->heading);
    m->position[2] -= speed * Angle_Cos16(m->heading);
    m->position[1] = GroundUnder(m);
    if (m->animState != kVadadazWalk)
        VadadazMember_StartAnim(m, kVadadazWalk);
    else
        VadadazMember_Advance(m, dt, 30.0f);
    // Repeated because the heading changed after the first call, and Render picks the drawn
    // direction from this byte.
    CellStep(m);
}

} // namespace

// A member without a type, or an entry outside the table, ends up with no animation. Ids outside 0
// to 254 become kVadadazNoAnimId, and Draw then leaves the member out.
void VadadazMember_StartAnim(KrawlyBigBugDovanTest* m, uint8_t entry)
{
    m->animState = entry;
    m->animTime = 0.0f;
    const VadadazAnimEntry* e = m->type && entry < kVadadazAnimEntries ? &m->type->entries[entry] : nullptr;
    m->animation = e;
    m->animId = e && e->animationId >= 0 && e->animationId < 255 ? static_cast<uint8_t>(e->animationId) : kVadadazNoAnimId;
}

// Returns true once the end is reached. A loop keeps the overshoot, so 30.3 of 30 frames becomes
// 0.3. An animation that does not loop rests on its frame count and reports true again on later
// calls.
bool VadadazMember_Advance(KrawlyBigBugDovanTest* m, float dt, float rate)
{
    const float frames = m->animation ? m->animation->frameCount : 0.0f;
    m->animTime += dt * rate;
    if (m->animTime < frames)
        return false;
    if (m->animation && m->animation->loop && frames > 0.0f)
        m->animTime = std::fmod(m->animTime, frames);
    else
        m->animTime = frames;
    return true;
}

void VadadazMember_Init(KrawlyBigBugDovanTest* m, const VadadazMemberType* types, const float* p, uint16_t heading,
                        int32_t typeIndex)
{
    for (int k = 0; k < 3; ++k)
        m->position[k] = p[k];
    m->heading = heading;
    // Clears bits 8, 9 and 12 to 15 and keeps the others.
    m->headingFlags &= static_cast<uint16_t>(~0xF300u);
    m->direction = static_cast<uint8_t>(heading >> 8);
    m->type = types && typeIndex >= 0 && typeIndex < kVadadazMemberTypes ? &types[typeIndex] : nullptr;
    m->pathValue = 0;
    m->behaviour = kVadadazWalkInPlace;
    m->animState = 0;
    // With no animation id the member stays undrawn until a step starts an animation.
    m->animId = kVadadazNoAnimId;
    m->restart = 1;
}

void VadadazMember_Step(KrawlyBigBugDovanTest* m, float dt)
{
    // The flag is read and cleared before the behaviour runs, so a behaviour can set it again for
    // the next step. Clearing it afterwards would lose that request.
    const bool restart = m->restart != 0;
    m->restart = 0;
    switch (m->behaviour) {
    case kVadadazWalkInPlace:
        // The first step passes without effect, the second starts the walk, and later ones advance
        // it.
        if (restart)
            return;
        if (m->animState == kVadadazWalk)
            VadadazMember_Advance(m, dt, 30.0f);
        else
            VadadazMember_StartAnim(m, kVadadazWalk);
        return;
    case kVadadazCrowd:
        CrowdStep(m, dt, restart);
        return;
    case kVadadazWaveBehaviour:
        if (restart)
            m->animState = kVadadazNoAnimState;
        CellStep(m);
        if (m->animState != kVadadazWave) {
            VadadazMember_StartAnim(m, kVadadazWave);
        } else if (VadadazMember_Advance(m, dt, 30.0f)) {
            // animState still says wave at this point, and CrowdStep reads it at its restart to
            // settle into idle.
            m->behaviour = kVadadazCrowd;
            m->restart = 1;
        }
        return;
    case kVadadazFollowPath:
        FollowPathStep(m, dt, restart);
        return;
    case kVadadazHopBehaviour:
        HopStep(m, dt, restart);
        return;
    default:
        return;
    }
}

// Returns whether the kind is known, not whether anything changed. Kind 5 starts a wave and kinds
// 2 to 4 a hop; a member already waving is not started again.
bool VadadazMember_HandleEvent(KrawlyBigBugDovanTest* m, const VadadazMemberEvent& e)
{
    if (e.kind == 5) {
        if (m->behaviour != kVadadazWaveBehaviour) {
            m->behaviour = kVadadazWaveBehaviour;
            m->restart = 1;
        }
        return true;
    }
    if (e.kind < 2 || e.kind > 4)
        return false;
    if (m->behaviour != kVadadazHopBehaviour) {
        m->behaviour = kVadadazHopBehaviour;
        m->restart = 1;
    }
    // A member in mid-hop has its flag cleared, so further events do not launch it anew.
    if (!m->restart)
        return true;
    float ax = 0.0f, az = 0.0f;
    if (e.kind == 2) {
        // Without a direction the flag stays set, and HopStep does its own restart with the
        // heading the member already has.
        if (!e.objectDirection)
            return true;
        ax = -e.objectDirection[0];
        az = -e.objectDirection[2];
    } else {
        if (!e.characterPosition)
            return true;
        ax = e.characterPosition[0] - m->position[0];
        az = e.characterPosition[2] - m->position[2];
    }
    m->animState = kVadadazNoAnimState;
    m->verticalSpeed = 1.0f;
    // 1820 of 65536 units is about 10 degrees, so members hit by one event scatter a little to
    // either side.
    m->heading = static_cast<uint16_t>(Angle_YawOfXZ(ax, az) + Vadadaz_RandomInt(-1820, 1820));
    // The hop has been set up here, so HopStep must not run its restart on top of it.
    m->restart = 0;
    return true;
}

namespace {

// Returns the pointer that leads to the member, be it the pack's head or a neighbour's nextInPack,
// so both cases unlink with one assignment. Null means the member is not in the chain.
KrawlyBigBugDovanTest** PackLinkTo(KrawlyBigBugDovanTest* m)
{
    if (!m->pack)
        return nullptr;
    KrawlyBigBugDovanTest** link = &m->pack->members;
    while (*link && *link != m)
        link = &(*link)->nextInPack;
    return *link ? link : nullptr;
}

} // namespace

// The record stays in memory, out of the chain and moved far off along z. Its destructor later
// finds no link and changes nothing.
void VadadazMember_Retire(KrawlyBigBugDovanTest* m)
{
    if (KrawlyBigBugDovanTest** link = PackLinkTo(m))
        *link = m->nextInPack;
    m->nextInPack = nullptr;
    m->position[2] = -1000.0f;
}

// Only the link leading to the other member changes. The chain then goes on from the nextInPack
// that m already holds, so m must have taken that over before.
void VadadazMember_TakePlace(KrawlyBigBugDovanTest* m, KrawlyBigBugDovanTest* other)
{
    if (KrawlyBigBugDovanTest** link = PackLinkTo(other))
        *link = m;
}

// After the move the pack's chain still leads to the old address. Relocate or
// VadadazMember_TakePlace has to mend it before the chain is walked again.
KrawlyBigBugDovanTest::KrawlyBigBugDovanTest(KrawlyBigBugDovanTest&& o) noexcept
    : KreepyKrawlyMovable<KrawlyBigBugDovanTest>(std::move(o)), animation(o.animation), packValue(o.packValue),
      heading(o.heading), headingFlags(o.headingFlags), behaviour(o.behaviour), animState(o.animState),
      animId(o.animId), restart(o.restart), pathValue(o.pathValue), type(o.type), animTime(o.animTime),
      nextInPack(o.nextInPack), pack(o.pack), column(o.column), row(o.row), cycles(o.cycles), rate(o.rate),
      verticalSpeed(o.verticalSpeed), coin(o.coin), landed(o.landed), offPath(o.offPath), pathNode(o.pathNode),
      targetDistance(o.targetDistance)
{
    std::memcpy(target, o.target, sizeof target);
    speeds[0] = o.speeds[0];
    speeds[1] = o.speeds[1];
    // The chain place moves with the record: the moved-from one unlinks nothing.
    o.pack = nullptr;
    o.nextInPack = nullptr;
}

KrawlyBigBugDovanTest::~KrawlyBigBugDovanTest()
{
    // Reads the pack, so a pack must outlive its members.
    if (KrawlyBigBugDovanTest** link = PackLinkTo(this))
        *link = nextInPack;
}

void KrawlyBigBugDovanTest::Relocate(KreepyKrawlyComplexBase* oldAddress)
{
    // The old record is gone; only its address is compared.
    if (!pack)
        return;
    // The walk stops at the link holding the old address and never follows it, because that record
    // may already be overwritten. A retired member is not in the chain, and nothing changes for
    // it.
    KrawlyBigBugDovanTest** link = &pack->members;
    while (*link && *link != oldAddress)
        link = &(*link)->nextInPack;
    if (*link)
        *link = this;
}

bool KrawlyBigBugDovanTest::Update(VadadazPack*, float dt)
{
    VadadazMember_Step(this, dt);
    return false;
}

void KrawlyBigBugDovanTest::Draw(const float* matrix)
{
    if (animId == kVadadazNoAnimId)
        return;
    DrawMember(this, matrix);
}

// ---- the member factory ----

KrawlyBigBugDovanTest* cGameKreepyKrawlyComplexHandler::AllocateMembers(int32_t n)
{
    if (n < 1)
        return nullptr;
    // The product is taken in 64 bits so that the limit test can see an overflow. With records of
    // 256 bytes, 16777216 of them come to 2^32, one byte too many, and null is returned.
    const uint64_t bytes = static_cast<uint64_t>(n) * GetMemberSize();
    if (bytes > 0xFFFFFFFFu)
        return nullptr;
    void* block = RyMemAlloc(0, static_cast<uint32_t>(bytes), 16, "KreepyKrawly");
    if (!block)
        return nullptr;
    KrawlyBigBugDovanTest* members = static_cast<KrawlyBigBugDovanTest*>(block);
    // The block is raw memory, and each record is constructed in place. They lie sizeof apart, so
    // GetMemberSize must not be smaller than that.
    for (int32_t i = 0; i < n; ++i)
        new (&members[i]) KrawlyBigBugDovanTest;
    totalBytes += bytes;
    return members;
}

// Gives back memory only. The members' destructors, which unlink them from their pack, have to run
// before this.
void cGameKreepyKrawlyComplexHandler::FreeMembers(void* block) { RyMemFree(0, block); }

// ---- the manager ----

cVadadazManager::cVadadazManager(LevelContainer* lvl, VadadazSettings* s)
    : cVadadazManagerBaseThing(kVadadazMemberTypes, sizeof(VadadazMemberType)), level(lvl), settings(s)
{
    // The type records are constructed in the storage held by the base class, before anything can
    // read them.
    for (int32_t i = 0; i < capacity; ++i)
        new (&Types()[i]) VadadazMemberType;
}

cVadadazManager::~cVadadazManager()
{
    // Another manager may have been registered since, and that one must stay.
    if (gLevelSwarm.manager == this)
        gLevelSwarm.manager = nullptr;
    // Taken off the list so that no later event is sent to a deleted manager.
    if (gGameFramework)
        FrameworkListenerList_Remove(&gGameFramework->listeners, this);
    VadadazManager_Clear(this);
}

void cVadadazManager::Update(ThingProcessData* data, const int32_t*, int32_t) { VadadazManager_Update(this, data); }

void cVadadazManager::Render(ThingRenderData* data, const int32_t*, int32_t)
{
    if (data && data->paused)
        return;
    for (VadadazGroup* g = groups; g; g = g->next)
        Swarm_DrawMembers(&g->swarm);
    // A pack made without a group draws its members by the same rule.
    static float directions[kSwarmDirections][4];
    // Filled once, on the first call that gets here, and kept for later frames.
    static const bool filled = (Swarm_FillDirections(directions), true);
    (void)filled;
    for (SwarmPack* p = packHead; p; p = p->next) {
        // Members of a grouped pack were drawn through their group above and would appear twice.
        if (p->memberSystem)
            continue;
        for (KrawlyBigBugDovanTest* m = p->members; m; m = m->nextInPack) {
            float matrix[16];
            // The direction is the heading's high byte, so the drawn turn moves in steps of 256
            // heading units, about 1.4 degrees.
            Swarm_MemberMatrix(directions[m->direction], m->position, matrix);
            m->Draw(matrix);
        }
    }
}

int32_t cVadadazManager::HandleEvent(uint32_t type, FrameworkEventData* event)
{
    if (type == 0x8009 || type == kEventObjectCreated || type == kEventObjectDestroying) {
        const char* name = ObjectEventClassName(event);
        // Only a request is noted. The packs are cleared in the next update, not in the middle of
        // an event while other code may still be using them.
        if (name && std::strcmp(name, "Placeable") == 0)
            rebuildRequest = 1;
        return 1;
    }
    return cVadadazManagerBaseThing::HandleEvent(type, event);
}

void cVadadazManager::LevelStarted() { VadadazManager_LoadMemberTypes(this); }

cVadadazManager* VadadazManager_Create(LevelContainer* level)
{
    // Without a swarm line in the level there are no settings, and the level simply gets no
    // manager.
    if (!gLevelSwarm.settings || !level)
        return nullptr;
    cVadadazManager* m = new (std::nothrow) cVadadazManager(level, gLevelSwarm.settings);
    if (!m)
        return nullptr;
    if (gGameFramework)
        CMListBase::PushBack(&gGameFramework->listeners, static_cast<IFrameworkEventListener*>(m));
    gLevelSwarm.manager = m;
    LevelContainer::AddThing(level, m);
    static const int32_t kId[1] = {17};
    LevelContainer_ScheduleUpdate(level, m, kId, 0);
    static const int32_t kStage[2] = {0, 3500};
    LevelContainer_ScheduleRender(level, m, kStage, kId, 0);
    return m;
}

// Fills the type table through the findAnimation service. Resetting each type first means a second
// load leaves nothing behind from the first.
void VadadazManager_LoadMemberTypes(cVadadazManager* manager)
{
    static const char* const kEntryNames[kVadadazAnimEntries] = {"Idle", "Clap", "Walk", nullptr, "Wave"};
    // Same order as the names above: idle and walk loop, while clap and wave stop on their last
    // frame.
    static const uint32_t kLoops[kVadadazAnimEntries] = {1, 0, 1, 0, 0};
    VadadazMemberType* types = manager->Types();
    for (int32_t t = 0; t < manager->capacity && t < kVadadazMemberTypes; ++t) {
        types[t] = VadadazMemberType{};
        if (!kVadadazTypeNames[t])
            continue;
        for (int32_t e = 0; e < kVadadazAnimEntries; ++e) {
            VadadazFoundAnim found;
            if (!kEntryNames[e] || !gVadadazServices.findAnimation ||
                !gVadadazServices.findAnimation(kVadadazTypeNames[t], kEntryNames[e], &found))
                continue;
            VadadazAnimEntry& entry = types[t].entries[e];
            entry.animationSet = found.animationSet;
            entry.model = found.model;
            entry.frameCount = found.frameCount;
            entry.animationId = found.animationId;
            entry.loop = kLoops[e];
            // One animation found is enough to mark the type as loaded; its other entries may
            // still be empty.
            types[t].loaded = 1;
        }
    }
}

void VadadazManager_RemovePack(cVadadazManager* m, SwarmPack* p)
{
    bool listed = false;
    // The list is searched by address first, so a pack that is not in it is never read or changed.
    for (SwarmPack* q = m->packHead; q; q = q->next)
        listed = listed || q == p;
    if (!listed)
        return;
    (p->prev ? p->prev->next : m->packHead) = p->next;
    (p->next ? p->next->prev : m->packTail) = p->prev;
    p->next = p->prev = nullptr;
    --m->packCount;
    // The pack's member store sits in a second, singly linked list and has to leave that one too.
    // The pack itself is not freed here.
    VadadazPack** link = &m->memberPacks.first;
    while (*link && *link != &p->store)
        link = &(*link)->next;
    if (*link)
        *link = p->store.next;
    p->store.next = nullptr;
}

// The handlers go before the controller that lists them. The pointer is set to null so that the
// next update can make a new controller.
template <typename Controller> void DeleteController(Controller*& c)
{
    if (!c)
        return;
    for (int32_t i = 0; i < c->count; ++i)
        delete c->handlers[i];
    delete c;
    c = nullptr;
}

// Takes things down from the users to the used: controllers, packs, groups, definitions. A pack
// points at its group and a group at its definition, so another order would leave dangling
// pointers. The member types and settings are kept, and built = 0 lets the next update start over.
void VadadazManager_Clear(cVadadazManager* m)
{
    DeleteController(m->crowdController);
    DeleteController(m->marchController);
    while (SwarmPack* p = m->packHead) {
        m->packHead = p->next;
        VadadazPack_Free(p);
    }
    while (VadadazGroup* g = m->groups) {
        m->groups = g->next;
        delete g;
    }
    m->groupCount = 0;
    while (VadadazDefinition* d = m->definitions) {
        m->definitions = d->next;
        delete d;
    }
    m->packTail = nullptr;
    m->packCount = 0;
    m->memberPacks.first = nullptr;
    m->started = 0;
    m->built = 0;
}

SwarmPack* VadadazManager_AddPack(cVadadazManager* m, const VadadazPackSpec& spec)
{
    SwarmPack* p = new (std::nothrow) SwarmPack;
    if (!p)
        return nullptr;
    // Worked on as a copy, so the caller's spec is not changed when the manager is filled in.
    VadadazPackSpec s = spec;
    s.manager = m;
    VadadazPack_Init(p, s);
    p->packValue = m->packValues[m->nextPackValue];
    // The three values are handed out in turn: after index 2 comes 0 again.
    m->nextPackValue = (m->nextPackValue + 1) % 3;
    p->prev = m->packTail;
    if (m->packTail)
        m->packTail->next = p;
    else
        m->packHead = p;
    m->packTail = p;
    ++m->packCount;
    // Stores are added at the front while packs are added at the back, so the two lists run in
    // opposite orders.
    p->store.next = m->memberPacks.first;
    m->memberPacks.first = &p->store;
    return p;
}

void VadadazManager_Update(cVadadazManager* m, ThingProcessData* data)
{
    // A request is turned into a rebuild and carried out in this same call.
    if (m->rebuildRequest) {
        m->rebuildRequest = 0;
        m->rebuild = 1;
        m->rebuildValue = 1.0f;
    }
    if (m->rebuild) {
        m->rebuild = 0;
        VadadazManager_Clear(m);
        // The countdown lets a rebuild go through while the game is paused. The rebuilding update
        // runs with 2 and the next with 1; at 0 the pause holds again.
        m->countdown = 2;
    } else if (m->countdown > 0) {
        --m->countdown;
    }
    if (data && data->paused && m->countdown == 0)
        return;
    m->started = 1;
    // Made on demand, which also brings the controllers back after VadadazManager_Clear. If the
    // allocation fails, the next update tries again.
    if (m->settings && m->settings->testMode != 0 && !m->crowdController)
        if ((m->crowdController = new (std::nothrow) KrawlyCrowdController)) {
            m->crowdController->manager = m;
            m->crowdController->box = m->settings->testMode == 1;
            m->crowdController->crowd = m->settings->testMode == 2;
        }
    if (m->settings && m->settings->marchTest && !m->marchController)
        if ((m->marchController = new (std::nothrow) KrawlyMarchController))
            m->marchController->manager = m;
    if (!m->built) {
        // Covers the definitions listed so far. One that already has a group just gets it back
        // from VadadazManager_AddGroup.
        for (VadadazDefinition* d = m->definitions; d; d = d->next)
            VadadazManager_AddGroup(m, d);
        m->built = 1;
    }
    // The game keeps no swarm refresh request: nothing is refreshed between the builds.
    const float dt = data ? data->frameTime : 0.0f;
    if (m->crowdController)
        KrawlyCrowdController_Step(m->crowdController, dt);
    if (m->marchController)
        KrawlyMarchController_Step(m->marchController);
    // Comes after the controllers, so a pack they have just added is filled or fitted in the same
    // update.
    for (SwarmPack* p = m->packHead; p; p = p->next) {
        p->frameTime = dt;
        if (!p->populated)
            VadadazPack_Populate(p);
        else {
            VadadazPack_FitFormation(p);
            p->actionResult = 1;
        }
    }
    // Members step by at least 0.001 and at most 0.1 seconds: a frame of 0.5 moves their
    // animations and hops on by 0.1 only. The packs' frameTime keeps the unlimited value.
    const float step = dt < 0.001f ? 0.001f : (dt > 0.1f ? 0.1f : dt);
    m->lastMemberStep = step;
    VadadazPacks_Update(&m->memberPacks, step);
    // Each group draws the members its pack still holds.
    for (SwarmPack* p = m->packHead; p; p = p->next)
        if (VadadazGroup* g = static_cast<VadadazGroup*>(p->memberSystem)) {
            // Copied after the members' update, because that may move records or change their
            // number, and Render reads this array directly.
            g->swarm.members = p->store.members;
            g->swarm.memberStride = p->store.memberSize;
            g->swarm.memberCount = p->store.memberCount;
        }
}

// ---- messages and named entries ----

KUBOMessage* VadadazManager_FindMessage(cVadadazManager* manager, const char* name)
{
    // The current world must belong to this manager's level; otherwise the message would be looked
    // up, or created, in the wrong world.
    WorldInfo* world = gCurrentWorld;
    if (!manager || !name || !world || world->container != manager->level)
        return nullptr;
    return KUBOMessageSys::FindOrCreateMessage(KUBOMessageSys::Get(), world, name, reinterpret_cast<uintptr_t>(world),
                                               nullptr);
}

// A null message reads as -1, which cannot be told apart from a message holding that value.
float VadadazManager_GetMessageValue(const KUBOMessage* message) { return message ? message->value : -1.0f; }

NamedEntry* NamedEntryList_Find(const NamedEntryList* list, const char* name)
{
    // Names are compared with case, and the first match counts. A null list or name ends the loop
    // before it starts.
    for (NamedEntry* e = list && name ? list->head : nullptr; e; e = e->next)
        if (e->name && std::strcmp(e->name, name) == 0)
            return e;
    return nullptr;
}

// An entry that is already there comes back unchanged, and the value passed in is then ignored. A
// new entry gets its own copy of the name, so the caller's text may go away; the value is stored
// as a bare pointer.
NamedEntry* NamedEntryList_FindOrAdd(NamedEntryList* list, const char* name, void* value)
{
    if (!list || !name)
        return nullptr;
    if (NamedEntry* found = NamedEntryList_Find(list, name))
        return found;
    auto* e = new (std::nothrow) NamedEntry;
    const size_t n = std::strlen(name) + 1;
    char* copy = e ? new (std::nothrow) char[n] : nullptr;
    // Catches both failures: if the entry could not be made, copy is null as well, and deleting a
    // null entry does nothing.
    if (!copy) {
        delete e;
        return nullptr;
    }
    std::memcpy(copy, name, n);
    e->name = copy;
    e->value = value;
    (list->tail ? list->tail->next : list->head) = e;
    list->tail = e;
    return e;
}

// Frees the name but not the entry. Setting it to null makes a second call harmless.
void NamedEntry_FreeName(NamedEntry* entry)
{
    if (!entry)
        return;
    delete[] entry->name;
    entry->name = nullptr;
}

void NamedEntryList_Free(NamedEntryList* list)
{
    if (!list)
        return;
    for (NamedEntry* e = list->head; e;) {
        // The next pointer has to be read before its entry is deleted. The values are not freed,
        // as the list does not own them.
        NamedEntry* next = e->next;
        NamedEntry_FreeName(e);
        delete e;
        e = next;
    }
    // Leaves an empty list that can be filled again.
    list->head = list->tail = nullptr;
}
