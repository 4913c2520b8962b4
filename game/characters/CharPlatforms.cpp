/*
 * Keeps the scene specials that characters carry. Loading turns level text into a table built in
 * the caller's arena, binding gives the entries their physics bodies and carriers, and the update
 * places each special on its carrier or hides it. The link between the last two is the character's
 * blockerBody: binding sets it and the update searches for it afresh on each call, so a loaded
 * table has to be bound before updates can show anything. A small separate set switches physics
 * bodies off and on again around a query.
 */
#include "game/characters/CharPlatforms.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterServices.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/hud/GameTimers.h"
#include "gameapi/framework/GameRoutines.h"
#include "gameapi/kine/CollisionQueries.h"
#include "gameapi/kine/KineObjects.h"
#include "gameapi/scene/SceneObject.h"
#include "physics/Entity.h"
#include "ry2api/ry3d/ryspecialbound.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr size_t kMaxText = 65535;
// Tied to the factor 2.0f in CharPlatforms_Update: 1 - 2 * 0.5 is 0, so the platform meets its
// carrier without a jump. Change both together.
constexpr float kRiseTime = 0.5f;

bool Live(const CharacterInstance& c) { return (c.stateFlags & kCharStateMask) == kCharStateMask && !(c.stateFlags >> 24); }

void Show(const CharPlatform& e, int on)
{
    RySpecialSetVisible(&e.special, on, 0);
}

// The level object that owns the platform's special carries its body: it
// takes the special's new matrix so that the collision moves too.
void MoveBody(const CharPlatform& e, const float* m)
{
    EntityObject* object = EntityObject_OfSpecial(&e.special);
    if (object && object->body == e.body)
        object->SetMatrix(m);
}

} // namespace

CharPlatformTable* CharPlatforms_Load(RyGScene* scene, const char* text, size_t length, uint8_t** cursor, uint8_t* end)
{
    if (!scene || !text || !cursor || !*cursor)
        return nullptr;
    // Rounds up to a multiple of 8 for the objects built in place: 0x1005 becomes 0x1008. Rounding
    // can pass the end, so start is compared with end before the difference is cast to an unsigned
    // size.
    uint8_t* start = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(*cursor) + 7u) & ~uintptr_t{7});
    if (start > end || static_cast<size_t>(end - start) < sizeof(CharPlatformTable))
        return nullptr;
    *cursor = start;
    const size_t room = (static_cast<size_t>(end - start) - sizeof(CharPlatformTable)) / sizeof(CharPlatform);
    // The parser reads the text only; it is given the text's own length.
    RyParser* p = RyParOpenMem("CharPlatforms", const_cast<char*>(text),
                               static_cast<uint32_t>(std::min(length, kMaxText)));
    if (!p)
        return nullptr;
    CharPlatformTable* table = new (start) CharPlatformTable;
    table->scene = scene;
    table->entries = reinterpret_cast<CharPlatform*>(start + sizeof(CharPlatformTable));
    while (RyParNextLine(p)) {
        if (!RyParNextWord(p))
            break;
        // The words are taken in order, keyword, character, special, and a line that fails at one
        // of them is skipped before it uses up an entry.
        if (RyStrICmp(p->wordPtr, "char_platform") != 0 || !RyParNextWord(p))
            continue;
        const int32_t type = CharList_FindByName(p->wordPtr);
        if (type < 0 || !RyParNextWord(p))
            continue;
        RyHSpecial special{};
        if (!RySpecialFind(scene, &special, p->wordPtr))
            continue;
        if (static_cast<size_t>(table->count) == room) {
            std::fprintf(stderr, "char platforms: the table is full at %d entries; the rest is dropped\n",
                         static_cast<int>(table->count));
            break;
        }
        CharPlatform* e = new (&table->entries[table->count++]) CharPlatform;
        e->special = special;
        e->type = static_cast<uint16_t>(type);
    }
    RyParClose(p);
    if (table->count == 0)
        return nullptr;
    *cursor = start + sizeof(CharPlatformTable) + table->count * sizeof(CharPlatform);
    return table;
}

CharPlatformTable* CharPlatforms_LoadFromText(RyGScene* scene, const char* text, size_t length, uint8_t** cursor,
                                              uint8_t* end)
{
    return CharPlatforms_Load(scene, text, length, cursor, end);
}

void CharPlatforms_Bind(CharPlatformTable* table)
{
    // Runs before the null check on the table: a level without platforms must also drop the bodies
    // left from earlier.
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i)
        if (gCharacterInstances[i].stateFlags & kCharInUse)
            gCharacterInstances[i].blockerBody = nullptr;
    if (!table)
        return;
    for (int32_t i = 0; i < table->count; ++i) {
        CharPlatform& e = table->entries[i];
        Show(e, 0);
        e.body = PhysicsScene_FindBodyByInstance(e.special.scene, RySpecialGetInstance(&e.special));
        e.character = nullptr;
        if (!e.body)
            continue;
        // The first of its type not yet carrying one.
        if (CharacterInstance* c = Characters_Find(e.type, 0, 0, 0, 1)) {
            // Written before the next entry is searched, so a second platform of this type goes to
            // another character.
            c->blockerBody = e.body;
            e.character = c;
        }
    }
}

void CharPlatforms_Update(CharPlatformTable* table)
{
    if (!table)
        return;
    for (int32_t i = 0; i < table->count; ++i) {
        CharPlatform& e = table->entries[i];
        if (e.type == 0xFFFF)
            continue;
        // A platform without a body has no carrier: a free character, with no
        // blocker body, must not pick it up.
        CharacterInstance* carrier = nullptr;
        for (int32_t k = 0; e.body && gCharacterInstances && k < gCharacterCount && !carrier; ++k)
            if (Live(gCharacterInstances[k]) && gCharacterInstances[k].blockerBody == e.body)
                carrier = &gCharacterInstances[k];
        if (!carrier) {
            Show(e, 0);
            continue;
        }
        if (float* m = RySpecialGetMatrix(&e.special)) {
            const CharacterParams* p = carrier->entry ? carrier->entry->params : nullptr;
            // 255, used when there are no parameters, fails the range test below, so the carrier's
            // model matrix is taken instead.
            const uint8_t locator = p ? p->platformLocator : 255;
            const CharDefinition* d = carrier->record ? carrier->record->definition : nullptr;
            const bool useLocator = locator < 64 && (carrier->typeBlock.flags3804 & kCharLocatorsCached) &&
                                    CharDef_HasLocator(d, locator);
            std::memcpy(m, useLocator ? carrier->typeBlock.locators[locator] : carrier->model, 16 * sizeof(float));
            const float t = gGameTimers.play.time;
            // At 0 s the platform sits 1 unit low, at 0.25 s half a unit. The clock is play time,
            // not the moment of pick-up, so a carrier gained later brings no rise.
            if (t < kRiseTime)
                m[13] -= 1.0f - 2.0f * t;
            // The bound and the body follow the matrix as it now stands, so both steps come after
            // the copy and the lowering.
            RySpecialRefreshBound(&e.special);
            MoveBody(e, m);
        }
        Show(e, 1);
    }
}

CharacterInstance* CharPlatforms_FindByBody(const CharPlatformTable* table, const Entity* body)
{
    if (!table || table->count < 1 || !body)
        return nullptr;
    // Answers from the pairing made by CharPlatforms_Bind; the search in the update does not
    // change it.
    for (int32_t i = 0; i < table->count; ++i)
        if (table->entries[i].character && table->entries[i].body == body)
            return table->entries[i].character;
    return nullptr;
}

void BlockerBodiesOut::Add(Entity* body)
{
    KineScene* world = Collision_GetWorld();
    // PutBack enables whatever is recorded, so a body from outside the world must not get in. Once
    // the set is full, a further body is left as it is.
    if (!body || !world || body->scene != world || count_ == kMax)
        return;
    for (int32_t i = 0; i < count_; ++i)
        if (bodies_[i] == body)
            return;
    PhysicsBody_SetEnabled(body, 0);
    bodies_[count_++] = body;
}

void BlockerBodiesOut::PutBack()
{
    for (int32_t i = 0; i < count_; ++i)
        PhysicsBody_SetEnabled(bodies_[i], 1);
    // With the set emptied, the destructor's call after an explicit one does nothing.
    count_ = 0;
}
