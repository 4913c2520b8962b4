/*
 * Ties placed objects to the navigation graph by casting a vertical ray to find the cell under
 * them. Setting a locator's matrix or a spawner's position stores the new value first and then
 * snaps against the AI data of the current scene slot. For a spawner the snap also records, one
 * bit per group position, which positions stand on a cell. The remaining functions move and edit
 * locator sets, measure the distance to a spawner and find a placeable by name.
 */
#include "gameapi/ai/AIPlaceablesOnGraph.h"

#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rystring.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

ConvexNode* Probe(AIManager* manager, const float* p, float above, float below)
{
    const float start[3] = {p[0], p[1] + above, p[2]};
    const float ray[3] = {0.0f, -below - above, 0.0f};
    return ConvexGraph_FindNodeAt(manager, start, ray, -1, 1);
}

} // namespace

void AIConvexLocator_SnapToGraph(AIManager* manager, AIConvexLocator* locator)
{
    if (!locator)
        return;
    // Cleared first, so a missing manager or a missed probe does not leave the cell of the old
    // position.
    locator->node = nullptr;
    if (manager) {
        float p[3];
        locator->GetPosition(p);
        locator->node = Probe(manager, p, 0.1f, 100.0f);
        if (locator->node && (locator->flags & 0x01) && locator->node->ProjectPoint(p))
            locator->SetPosition(p);
    }
    // Comes last because it overrides whatever the probe found, and it applies without a manager
    // too.
    if (locator->flags & 0x10)
        locator->node = locator->dataCell;
}

void AIConvexLocator::SetMatrix(const float* in)
{
    if (!in)
        return;
    std::memcpy(matrix, in, sizeof matrix);
    AIConvexLocator_SnapToGraph(AI_GetSlotData(GetSceneSlot()), this);
}

bool AIConvexCreature_GroupPosition(const AIConvexCreature* spawner, int32_t i, float* out)
{
    // The limit is 31 because each position has one bit in the 32-bit groupValid.
    if (!spawner || i < 0 || i > 31)
        return false;
    if (i == 0) {
        for (int k = 0; k < 3; ++k)
            out[k] = spawner->position[k];
        return true;
    }
    const int32_t n = spawner->creaturesPerRow;
    if (n == 0)
        return false;
    const int32_t row = i / n, column = i % n;
    const float side = (i % 2 == 0) ? 1.0f : -1.0f;
    // The integer division pairs the columns: 0, 1, 2, 3, 4 stand 0, 1, 1, 2, 2 steps out. The
    // side comes from i, not from the column, so an odd row length mirrors every second row. With
    // 3 per row, number 1 (row 0, column 1) goes to -1 step and number 4 (row 1, column 1) to +1.
    const float local[3] = {side * float((column + 1) / 2) * spawner->rowSpacing, 0.0f,
                            -spawner->columnSpacing * float(row)};
    float turned[3];
    RyVecRotateY(turned, local, int32_t(spawner->yaw & 0xFFFF));
    for (int k = 0; k < 3; ++k)
        out[k] = spawner->position[k] + turned[k];
    return true;
}

void AIConvexCreature_SnapGroup(AIManager* manager, AIConvexCreature* spawner)
{
    if (!manager || !spawner)
        return;
    // The spawner is searched for within about 50 units up and down. Its group positions are
    // probed at the spawner's own height, from 0.1 above to 10 below, so ground that rises more
    // than 0.1 leaves their bit clear.
    spawner->node = Probe(manager, spawner->position, 50.1f, 50.0f);
    spawner->groupValid = spawner->node ? spawner->groupValid | 1u : spawner->groupValid & ~1u;
    // Bits 1 to 31 keep their earlier values in this case.
    if (!spawner->creaturesPerRow)
        return;
    for (int32_t i = 1; i < 32; ++i) {
        float p[3];
        // Cannot fail here: i is within 1 to 31 and the row length is not zero.
        AIConvexCreature_GroupPosition(spawner, i, p);
        const uint32_t bit = 1u << i;
        spawner->groupValid = Probe(manager, p, 0.1f, 10.0f) ? spawner->groupValid | bit : spawner->groupValid & ~bit;
    }
}

void AIConvexCreature::SetPositionFlags(const float* in, uint8_t)
{
    if (!in)
        return;
    std::memcpy(position, in, sizeof position);
    AIConvexCreature_SnapGroup(AI_GetSlotData(GetSceneSlot()), this);
}

void AIConvexCreature::SetMatrix(const float* in)
{
    // Only the translation, from element 12 on, is used. The yaw stays as it was.
    if (in)
        SetPositionFlags(in + 12, 0);
}

void AIConvexCreature::GetPosition(float* out)
{
    if (!out)
        return;
    std::memcpy(out, position, sizeof position);
    // The caller's array needs room for four floats.
    out[3] = 1.0f;
}

void AIConvexLocatorSet_SetPosition(AIConvexLocatorSet* set, const float* position)
{
    if (!set || !position)
        return;
    if (set->members.empty()) {
        // An empty set copies four floats, so the caller must pass four. A set with members reads
        // only three.
        for (int k = 0; k < 4; ++k)
            set->centroid[k] = position[k];
        for (int k = 0; k < 3; ++k)
            set->position[k] = position[k];
        return;
    }
    const float d[3] = {position[0] - set->centroid[0], position[1] - set->centroid[1],
                        position[2] - set->centroid[2]};
    float sum[3] = {};
    for (AIConvexLocatorSet::Member& m : set->members) {
        float p[3];
        m.locator->GetPosition(p);
        for (int k = 0; k < 3; ++k)
            p[k] += d[k];
        m.locator->SetPosition(p);
        // Read back after the move, so the new centre is the mean of where the locators really
        // stand.
        m.locator->GetPosition(p);
        for (int k = 0; k < 3; ++k)
            sum[k] += p[k];
    }
    for (int k = 0; k < 3; ++k)
        set->position[k] = set->centroid[k] = sum[k] / float(set->members.size());
    set->centroid[3] = 1.0f;
}

bool AIConvexLocatorSet_SetByNumber(AIConvexLocatorSet* set, AIManager* manager, uint32_t fieldId, int32_t value)
{
    if (!set || !manager)
        return false;
    AIConvexLocator* found = nullptr;
    if (fieldId == 0x80000004) {
        for (AIConvexLocator* l = manager->locators.First(); l && !found; l = CSListHeader<AIConvexLocator>::Next(l))
            if (l->saveId == value)
                found = l;
    } else if (fieldId == 0x80000005 || fieldId == 0x80000006) {
        const int32_t count = int32_t(manager->locators.count);
        if (value < 0 || value >= count)
            return false;
        // Walked from the nearer end.
        if (value < count / 2) {
            // With 5 locators, 0 and 1 are reached from the front and 2 to 4 from the back.
            found = manager->locators.First();
            for (int32_t i = 0; found && i < value; ++i)
                found = CSListHeader<AIConvexLocator>::Next(found);
        } else {
            found = manager->locators.Last();
            for (int32_t i = count - 1; found && i > value; --i)
                found = CSListLink<AIConvexLocator>::ObjectOf(CSListLink<AIConvexLocator>::LinkOf(found)->prev);
        }
    }
    // An unknown field id ends here as well, since no branch has set a locator.
    if (!found)
        return false;
    if (fieldId == 0x80000006)
        AIConvexLocatorSet_RemoveLocator(set, found, 1);
    else
        AIConvexLocatorSet_AddLocator(set, found);
    return true;
}

float AIManager_SpawnerDistance(AIManager* manager, uint8_t spawnerIndex, const float* from)
{
    // 255 means no spawner however long the list is.
    if (!manager || !from || spawnerIndex == 255 || spawnerIndex >= manager->spawners.count)
        return FLT_MAX;
    AIConvexCreature* s = manager->spawners.First();
    for (uint8_t i = 0; s && i < spawnerIndex; ++i)
        s = CSListHeader<AIConvexCreature>::Next(s);
    if (!s)
        return FLT_MAX;
    const float d[3] = {s->position[0] - from[0], s->position[1] - from[1], s->position[2] - from[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

PlaceableBase* PlaceableClasses_FindByName(const EdClassRegistry* registry, const char* name)
{
    if (!registry || !name)
        return nullptr;
    for (int32_t i = 0; i < registry->placeableHelperCount; ++i) {
        EdClassInterface* helper = registry->placeableHelpers[i];
        if (!helper)
            continue;
        for (void* o = helper->NextObject(nullptr, nullptr); o; o = helper->NextObject(o, nullptr)) {
            // The cast from void needs the helper to hand out pointers to the PlaceableBase part
            // of its objects.
            PlaceableBase* placeable = static_cast<PlaceableBase*>(o);
            const char* own = placeable->GetName();
            if (own && RyStrICmp(own, name) == 0)
                return placeable;
        }
    }
    return nullptr;
}
