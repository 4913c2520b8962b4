/*
 * Ties named bolt types to the ids that the spell and reaction rules read. One static table pairs
 * each name with the address of an id in gSpellBolts or gReactionBolts, and the level-start pass
 * looks up every name and writes the result through that address.
 */
#include "game/actions/SpellBolts.h"

#include "game/actions/BoltTypes.h"
#include "game/spells/SpellChoice.h"

#include <cstdint>

namespace {

struct NamedBolt {
    const char* name;
    // Not owned: points into one of the two global id sets, so writing through it changes what the
    // rules read.
    int32_t* id;
};

// The bolt types' names in the game's data. The link table's spell types
// keep the names it gives them, so one type serves both.
const NamedBolt kSpellBoltNames[] = {
    {"magic", &gSpellBolts.generic},
    {"spell_blast", &gSpellBolts.blasting},
    {"spell_levitate", &gSpellBolts.levitation},
    {"spell_burn", &gSpellBolts.snareBurning},
    {"spell_pixie", &gSpellBolts.pixie},
    {"spell_wardrobe", &gSpellBolts.wardrobe},
    {"spell_wraith", &gSpellBolts.wraith},
    {"spell_kill", &gSpellBolts.killing},
    {"freeze", &gSpellBolts.freeze},
    {"crossbow", &gSpellBolts.crossbow},
    {"spell_invisible", &gReactionBolts.invisibility},
    {"spell_disguise", &gReactionBolts.disguise},
    {"spell_colour", &gReactionBolts.jinx[0]},
    {"spell_hair", &gReactionBolts.jinx[1]},
    {"spell_scalp", &gReactionBolts.jinx[2]},
    {"spell_antler", &gReactionBolts.jinx[3]},
    {"spell_herb", &gReactionBolts.jinx[4]},
    {"spell_insect", &gReactionBolts.jinx[5]},
    {"spell_bind", &gReactionBolts.binding},
    {"spell_disarm", &gReactionBolts.disarming},
    {"spell_stun", &gReactionBolts.stunning},
    {"spell_transform", &gReactionBolts.transform},
    {"fire", &gReactionBolts.fire},
    {"web", &gReactionBolts.web},
};

} // namespace

void SpellBolts_LevelStart(const WorldInfo* world)
{
    // A name that isn't found still overwrites its id with -1, so no id from the level before
    // survives into this one.
    for (const NamedBolt& bolt : kSpellBoltNames)
        *bolt.id = BoltType_FindByName(bolt.name, world);
}
