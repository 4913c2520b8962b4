/*
 * Boils a level's gizmos, specials and stored data down to one fill percentage, and adds three
 * passes that reset obstacles, draw the magic-target effect and switch off stray instances. The
 * count leaves its results in the editor object, in capacity, characterCount and ageLineCount. It
 * runs only while gBuilderMode is 1, and the obstacle reset only while it is not. Each pass
 * returns early when the editor pointer is null.
 */
#include "game/builder/BuilderCapacity.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderGizmoWalk.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlayerServices.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/ComplexGizmos.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoSocket.h"
#include "game/items/GizItem.h"
#include "ry2api/rycore/rystring.h"


int32_t Builder_CountCapacity(BuilderEditor* builder, WorldInfo* world)
{
    if (!builder)
        return 0;
    // Cleared before the next test, so leaving the editing mode shows an empty meter; the
    // character and age-line counts keep their last values.
    builder->capacity = 0;
    if (!world || !world->gizmoSys || gBuilderMode != 1)
        return 0;
    BuilderCapacityCounts n;
    int32_t specials[4] = {};
    Builder_CountSpecials(world, specials);
    n.specials = specials[0];
    n.linkedShown = specials[1];
    n.shown = specials[2];
    n.indexed = specials[3];
    Builder_ForEachGizmo(world, [&](GizmoBase* g) {
        if (const auto* piece = static_cast<const BuilderPiece*>(g->builderPiece)) {
            // Summed for each placed gizmo, so two copies of one template load the meter twice.
            if (piece->templateGizmo)
                n.animationLoad += static_cast<int32_t>(piece->templateGizmo->QueryAnim(2));
            if (RyStrIStr(piece->name, "AgeLine"))
                ++n.ageLines;
            // -1 stands for no character; a piece that also has a couple character counts as two.
            if (piece->character != -1)
                n.characters += piece->coupleCharacter != -1 ? 2 : 1;
        }
        ++n.gizmos;
        return true;
    });
    // The parts the complex gizmos took out of their own lists count too.
    if (ComplexGizmoManager* complex = ComplexGizmos_Manager(world->gizmoSys))
        for (GizmoBase* g = complex->parked.First(); g; g = CSListHeader<GizmoBase>::Next(g)) {
            // Parked gizmos add to the characters and the gizmo total only, not to the animation
            // load or the age lines.
            if (const auto* piece = static_cast<const BuilderPiece*>(g->builderPiece); piece && piece->character != -1)
                n.characters += piece->coupleCharacter != -1 ? 2 : 1;
            ++n.gizmos;
        }
    builder->characterCount = n.characters;
    builder->ageLineCount = n.ageLines;
    const int32_t inUse = builder->linkCount;
    // Each entry is a whole percentage of one budget, rounded down: 1799 gizmos give 99 and 1800
    // give 100. The 64-bit factors keep the multiplication by 100 from overflowing.
    const int64_t ratios[] = {
        n.gizmos / 18,
        n.specials / 18,
        n.indexed / 18,
        int64_t(n.linkedShown) * 100 / 1250,
        int64_t(n.shown) * 100 / 1250,
        int64_t(n.animationLoad) * 2,
        int64_t(builder->packedDataLength) * 100 / 258048,
        int64_t(builder->packedBlockLength) * 100 / 49152,
        int64_t(inUse) * 100 / 4950,
    };
    int64_t meter = 0;
    for (int64_t r : ratios)
        if (r > meter)
            meter = r;
    // Only the stored value is capped: 1980 gizmos store 100 but return 110.
    builder->capacity = static_cast<int32_t>(meter > 100 ? 100 : meter);
    return static_cast<int32_t>(meter);
}

void Builder_ObstacleUpkeep(BuilderEditor* builder, WorldInfo* world)
{
    if (!builder || gBuilderMode == 1)
        return;
    GizmoObstacleManager* m = GizmoObstacle_Manager(world);
    for (GizmoBase* g = m ? m->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g)) {
        auto* o = static_cast<GizmoObstacle*>(g);
        if (!o->QueryAnim(2))
            continue;
        o->Reset(world);
        GizmoObstacle_ResetToStart(o);
    }
}

void Builder_TargetEffect(BuilderEditor* builder, WorldInfo* world)
{
    if (!builder || !gMagicTargetEffectOn)
        return;
    if (const GameCamera* camera = GameCam_Resolve(nullptr); camera && camera->specialMode != 0)
        return;
    float timer = 0.0f;
    GizmoObstacle* target = GizmoObstacle_CurrentTarget(world, &timer);
    if (!target)
        return;
    // The ramp meets full strength without a jump: a timer of 1 gives 0, 2 gives 0.5 and 3 gives
    // 1. Earlier values would go negative, hence the clamp.
    float intensity = timer >= 3.0f ? 1.0f : (timer - 1.0f) * 0.5f;
    if (intensity < 0.0f)
        intensity = 0.0f;
    GizmoMagic_DrawTargetEffect(world, target->position, intensity);
}

void Builder_HideTemplates(BuilderEditor* builder, WorldInfo* world)
{
    if (!builder || builder->tutorialActive)
        return;
    GizmoSys* sys = world ? world->gizmoSys : nullptr;
    // A freshly loaded instance is bound to its piece only by the placement
    // rebuild that follows; the look-up gives the piece it will be bound to.
    const auto hasPiece = [&](GizmoBase* g) { return g->builderPiece || Builder_FindPiece(builder, g, world); };
    Builder_ForEachGizmo(world, [&](GizmoBase* g) {
        if (gGizItemType >= 0 && g->manager && g->manager == GizmoSys_GetManager(sys, gGizItemType))
            return true;
        if (!g->templateGizmo || (g->flags & kGizmoTemporary) || hasPiece(g))
            return true;
        // A part without a piece of its own stays on as long as its owner has one.
        GizmoBase* owner = Gizmo_FindOwner(g);
        if (!owner || !hasPiece(owner)) {
            g->SetActive(0);
            g->SetVisible(0);
        }
        return true;
    });
}
