#include "game/builder/BuilderCapacity.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderGizmoWalk.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlayerServices.h"
#include "game/characters/CharacterPool.h"
#include "ry2api/rycore/rystring.h"


int32_t Builder_CountCapacity(BuilderEditor* builder, WorldInfo* world)
{
    if (!builder)
        return 0;
    builder->capacity = 0;
    if (!world || !world->gizmoSys || gBuilderMode != 1)
        return 0;
    BuilderCapacityCounts n;
    int32_t specials[4] = {};
    if (gBuilderPlayerServices.specialCounts)
        gBuilderPlayerServices.specialCounts(world, specials);
    n.specials = specials[0];
    n.linkedShown = specials[1];
    n.shown = specials[2];
    n.indexed = specials[3];
    Builder_ForEachGizmo(world, [&](GizmoBase* g) {
        if (const auto* piece = static_cast<const BuilderPiece*>(g->builderPiece)) {
            if (piece->templateGizmo)
                n.animationLoad += static_cast<int32_t>(piece->templateGizmo->QueryAnim(2));
            if (RyStrIStr(piece->name, "AgeLine"))
                ++n.ageLines;
            if (piece->character != -1)
                n.characters += piece->coupleCharacter != -1 ? 2 : 1;
        }
        ++n.gizmos;
        return true;
    });
    builder->characterCount = n.characters;
    builder->ageLineCount = n.ageLines;
    const int32_t inUse = builder->linkCount;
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
    builder->capacity = static_cast<int32_t>(meter > 100 ? 100 : meter);
    return static_cast<int32_t>(meter);
}
