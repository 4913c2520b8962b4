/*
 * Looks up character types by id, answers questions about a definition's locators and layers, and
 * empties a pool record. The look-ups turn a bad id or null definition into a default, so callers
 * can pass either through.
 */
#include "game/chartypes/CharRecords.h"

#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterServices.h"
#include "game/front-end/Customiser.h"
#include "game/levels/GameWorld.h"
#include "gameapi/ai/Brain.h"
#include "gameapi/charsys/CharInstDraw.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "physics/Entity.h"
#include "physics/KineScene.h"

CharListEntry* CharList_Entry(int32_t id)
{
    if (!gCharList || id < 0 || id >= gCharListCount)
        return nullptr;
    return &gCharList[id];
}

CharacterParams* CharList_Params(int32_t id)
{
    CharListEntry* e = CharList_Entry(id);
    return e ? e->params : nullptr;
}

int32_t CharDef_HasLocator(const CharDefinition* definition, int32_t locator)
{
    const CharSysRenderServices& render = CharSys_RenderServices();
    // The hook may be unset; every locator then counts as absent.
    if (!definition || locator < 0 || !render.hasLocator)
        return 0;
    return render.hasLocator(&definition->model, locator) ? 1 : 0;
}

uint32_t CharDef_DefaultLayerMask(const CharDefinition* d) { return d ? uint32_t(d->defaultLayers) : 1u; }

void CharacterPool_Free(CharacterPool* pool, CharacterInstance* c)
{
    if (!pool || !c || !pool->instances)
        return;
    const uint64_t bit = Character_Bit(c->index);
    // Clears this character from the sight mask of each record in use, so a later character with
    // the same index does not start out already seen.
    for (int32_t i = 0; i < kCharacterPoolSize; ++i)
        if (pool->instances[i].stateFlags & kCharInUse)
            pool->sight[i] &= ~bit;
    if (c->index < kCharacterPoolSize)
        pool->sight[c->index] = 0;
    if (c->customiser)
        Customiser_RemoveEditor(Customiser_Of(gCurrentWorld), static_cast<CustomiserEditor*>(c->customiser));
    delete c->brain;
    // A body the record still holds (a set-up that failed after making it) goes with it.
    if (Entity* body = c->body) {
        // The scene must drop the body before it is deleted, or it would keep a dangling pointer.
        if (body->scene)
            body->scene->RemoveEntity(body);
        delete body;
    }
    *c = CharacterInstance{};
}
