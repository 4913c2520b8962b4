#pragma once

// A small room for the customiser's tests: a character list of its own, each
// type with a real definition (a mapping per material slot, an attachment per
// accessory point, the visibility mask) in a character table of the room's
// own, where a record's flag marks the type collected; characters made on
// request, named splines, and the level's specials in a special system of the
// room's own: the two pads and spinners as level objects and the eighteen
// character boxes as rigid boxes with bodies of their own. The game's own neighbours stand in the room
// too: the player slots, the level's party list and start points, the sound
// player with the customiser's sounds, the text table, the world text pool,
// the menu stack, the play clock and the drawn view's camera. Every global it changes comes back when it goes.

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/front-end/Customiser.h"
#include "game/front-end/CustomiserServices.h"
#include "game/front-end/PageStackTestSupport_test.h"
#include "game/hud/GameTimers.h"
#include "game/hud/KuboapiText.h"
#include "game/hud/WorldText.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/Terrain.h"
#include "game/progress/SaveDataTestSupport_test.h"
#include "game/sound/GameSfx.h"
#include "game/specials/KuboSpecial.h"
#include "game/specials/SpecialsTestSupport_test.h"
#include "gameapi/scene/SceneObject.h"
#include "game/chartypes/CharTable.h"
#include "game/chartypes/CharTypesTestSupport_test.h"
#include "game/chartypes/CollectedTypesTestSupport_test.h"
#include "gameapi/charsys/CharAttachmentInst.h"
#include "gameapi/charsys/CharMaterials.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/charsys/CharSysRequests.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "ry2api/rycore/ryrandom.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <iterator>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CustomiserRoom {
public:
    // What a type's definition wears, read back from it.
    struct Definition {
        std::string materials[16];
        std::string attachments[9];
        std::string baseNames[9];
        uint32_t mask = 0;
    };
    // A world text shown this frame.
    struct Text {
        std::string text;
        float point[3];
        float size;
        uint8_t blue;
        uint8_t alpha;
    };

    static constexpr int32_t kHatBit = 3;
    static constexpr int32_t kHairBit = 4;

    explicit CustomiserRoom(int32_t typeCount = 24)
        : savedList_(gCharList), savedCount_(gCharListCount),
          savedTimers_(gGameTimers), savedView_(ryCurrentView), savedTexts_(gKuboapiText.table),
          savedTextCount_(gKuboapiText.count), savedTextPool_(gWorldTextPool), savedTextCursor_(gWorldTextCursor),
          savedParty_(gCharacterLevel.defaultPlayers), savedTable_(gCharTable)
    {
        gCharTable = nullptr;
        CharTable_Create(typeCount, 878, nullptr, nullptr);
        for (int32_t i = 0; i < kMaxPlayers; ++i) {
            savedPlayers_[i] = PlayerSlots[i];
            savedStarts_[i] = gPlayerStartPoints[i];
            PlayerSlots[i] = nullptr;
            gPlayerStartPoints[i] = PlayerStartPoint{};
        }
        SetParty({});
        std::memcpy(savedViews_, ryViewTable, sizeof savedViews_);
        // The customiser's three sounds on samples of their own.
        const int32_t ids[3] = {kSfxCustomiserMove, kSfxCustomiserAccept, kSfxCustomiserBack};
        for (int32_t i = 0; i < 3; ++i) {
            savedSamples_[i] = gGameSfx.samples[ids[i]];
            gGameSfx.samples[ids[i]] = static_cast<int16_t>(sound_.Index(kSampleNames[i]));
        }
        texts_.assign(kKuboTextCount, "");
        texts_[16] = "Custom";
        texts_[131] = "Name";
        texts_[132] = "Code";
        gKuboapiText.table = texts_.data();
        gKuboapiText.count = kKuboTextCount;
        uint8_t* cursor = textPool_.data();
        uint8_t* end = textPool_.data() + textPool_.size();
        gWorldTextPool = nullptr;
        gWorldTextCursor = 0;
        WorldText_AllocPool(&cursor, &end);
        // The drawn view's camera stands five back from the origin.
        ryCurrentView = 0;
        ryViewTable[0].eye[0] = ryViewTable[0].eye[1] = 0.0f;
        ryViewTable[0].eye[2] = -5.0f;
        gGameTimers.play.time = 0.0f;
        entries_.resize(static_cast<size_t>(typeCount));
        params_.resize(static_cast<size_t>(typeCount));
        charDefs_.resize(static_cast<size_t>(typeCount));
        typeRecords_.resize(static_cast<size_t>(typeCount));
        attachments_.resize(static_cast<size_t>(typeCount));
        for (int32_t t = 0; t < typeCount; ++t) {
            entries_[t].params = &params_[t];
            entries_[t].id = static_cast<uint16_t>(t);
            params_[t].hatLayer = kHatBit;
            params_[t].hairLayer = kHairBit;
            params_[t].capeLayer = 10; // every type may wear a cape unless a test says not
            charDefs_[t] = std::make_unique<CharDefinition>();
            CharDefinition* d = charDefs_[t].get();
            d->defaultLayers = 0;
            for (int32_t slot = 0; slot < 16; ++slot) {
                auto* m = new CharMaterialMapping;
                m->owner = d;
                m->material = slot;
                d->materials.Append(m);
            }
            attachments_[t] = std::make_unique<std::array<CharAttachment, 9>>();
            for (CharAttachment& a : *attachments_[t])
                d->attachmentTable.push_back(&a);
            typeRecords_[t] = std::make_unique<CharRecord>();
            typeRecords_[t]->id = t;
            typeRecords_[t]->definition = d;
            typeRecords_[t]->context = &levelContext_;
            CharTable_AddRecord(nullptr, typeRecords_[t].get());
        }
        // The level's context is the one the table is bound to.
        CharTable_BindContext(nullptr, &levelContext_);
        // The types are found from the loader's current context, the level's.
        if (!gResourceLoader)
            loader_ = std::make_unique<chartypes::test::LoaderScope>();
        keptContext_ = gResourceLoader->current;
        gResourceLoader->current = &levelContext_;
        gCharList = entries_.data();
        gCharListCount = typeCount;
        world.level = &level;
        world.levelScene = scene_.get();
        // The level's gizmo system, of the message type only: the level's messages live there.
        savedGizmoTypes_ = gGizmoTypes;
        savedMessageType_ = gMessageGizmoType;
        gGizmoTypes = nullptr;
        gMessageGizmoType = -1;
        static constexpr GizmoTypeTableRow kTypes[] = {{MessageGizmo_Register, nullptr}, {nullptr, nullptr}};
        gizmoArena_.assign(1 << 18, 0);
        uint8_t* gizmoCursor = gizmoArena_.data() + ((16 - (reinterpret_cast<uintptr_t>(gizmoArena_.data()) & 15)) & 15);
        uint8_t* gizmoEnd = gizmoArena_.data() + gizmoArena_.size();
        RegisterGizmoTypes(&gizmoCursor, &gizmoEnd, kTypes, 512);
        levelArena_.assign(1 << 16, 0);
        world.bufferCursor = levelArena_.data();
        world.bufferEnd = levelArena_.data() + levelArena_.size();
        world.gizmoSys = CreateGizmoSys(&world, &gizmoCursor, &gizmoEnd);
        // The level's specials.
        gSpecialSceneClass = kSceneClass;
        gSpecialRigidClass = kRigidClass;
        SpecialSystem_Init(&specials_);
        world.specialSystem = &specials_;
        for (const char* name : {"Pad_Left", "Pad_Right", "customiser_spinner1", "customiser_spinner2"})
            Special(name);
        for (int32_t b = 1; b <= 18; ++b) {
            RigidObject* object = specialtest::NewRigidObject(("characterBox" + std::to_string(b)).c_str());
            rigids_.push_back(object);
            SpecialSystem_CreateSpecial(&specials_, object, kRigidClass);
        }
        SetAvailable({});
        // The level's character pool: the room's characters and the ones the customiser makes.
        savedInstances_ = gCharacterInstances;
        savedCharacterCount_ = gCharacterCount;
        savedPool_ = gCharacterLevel.pool;
        savedPhysics_ = gCharacterLevel.physics;
        pool_ = CharacterPool_Create(nullptr);
        gCharacterLevel.pool = pool_;
        gCharacterLevel.physics = nullptr;
        gCharacterInstances = pool_->instances;
        gCharacterCount = 0;
        savedPadTerrain_ = gTerrain[kPadTerrain];
        gTerrain[kPadTerrain].flags |= 0x2000000u;
    }
    ~CustomiserRoom()
    {
        for (SceneObject* o : boxedPads_)
            o->drawn.special = RyHSpecial{};
        SpecialSystem_DeleteAll(&specials_);
        for (SceneObject* o : rigids_)
            delete o;
        gSpecialHooks = savedSpecialHooks_;
        gSpecialSceneClass = savedSceneClass_;
        gSpecialRigidClass = savedRigidClass_;
        for (int32_t i = 0; i < kCharacterPoolSize; ++i)
            if (pool_->instances[i].stateFlags & kCharInUse)
                Character_Remove(&world, &pool_->instances[i]);
        CharacterPool_Destroy(pool_);
        gCharacterLevel.pool = savedPool_;
        gCharacterLevel.physics = savedPhysics_;
        gCharacterInstances = savedInstances_;
        gCharacterCount = savedCharacterCount_;
        for (size_t t = 0; t < charDefs_.size(); ++t) {
            CharTable_RemoveRecord(nullptr, typeRecords_[t].get());
            ClearDef(static_cast<int32_t>(t));
            while (CharMaterialMapping* m = charDefs_[t]->materials.first) {
                charDefs_[t]->materials.first = m->next;
                delete m;
            }
        }
        CharTable_Destroy();
        gCharTable = savedTable_;
        gResourceLoader->current = keptContext_;
        loader_.reset();
        GizmoSys_Destroy(world.gizmoSys);
        world.gizmoSys = nullptr;
        KUBOMessageSys_Destroy();
        gGizmoTypes = savedGizmoTypes_;
        gMessageGizmoType = savedMessageType_;
        gTerrain[kPadTerrain] = savedPadTerrain_;
        gCharList = savedList_;
        gCharListCount = savedCount_;
        const int32_t ids[3] = {kSfxCustomiserMove, kSfxCustomiserAccept, kSfxCustomiserBack};
        for (int32_t i = 0; i < 3; ++i)
            gGameSfx.samples[ids[i]] = savedSamples_[i];
        gGameTimers = savedTimers_;
        ryCurrentView = savedView_;
        std::memcpy(ryViewTable, savedViews_, sizeof savedViews_);
        gKuboapiText.table = savedTexts_;
        gKuboapiText.count = savedTextCount_;
        gWorldTextPool = savedTextPool_;
        gWorldTextCursor = savedTextCursor_;
        gCharacterLevel.defaultPlayers = savedParty_;
        for (int32_t i = 0; i < kMaxPlayers; ++i) {
            PlayerSlots[i] = savedPlayers_[i];
            gPlayerStartPoints[i] = savedStarts_[i];
        }
    }
    CustomiserRoom(const CustomiserRoom&) = delete;
    CustomiserRoom& operator=(const CustomiserRoom&) = delete;

    // Types 0 to 17 custom slots 1 to 18 (when asked), the rest ordinary.
    void MakeCustomTypes(int32_t first = 0)
    {
        for (int32_t s = 0; s < 18; ++s)
            params_[first + s].customSlot = static_cast<int8_t>(s + 1);
    }
    CharacterParams& Params(int32_t type) { return params_[type]; }
    CharDefinition* CharDef(int32_t type) { return charDefs_[type].get(); }
    // What the type's definition wears now.
    const Definition Def(int32_t type) const
    {
        Definition d;
        const CharDefinition* def = charDefs_[type].get();
        for (int32_t c = 0; c < 16; ++c)
            d.materials[c] = Or(CharDef_GetMaterial(def, c));
        for (int32_t c = 0; c < 9; ++c) {
            d.attachments[c] = Or(CharDef_GetAttachment(def, c));
            d.baseNames[c] = Or((*attachments_[type])[c].objectName);
        }
        d.mask = static_cast<uint32_t>(def->defaultLayers);
        return d;
    }
    void SetMaterial(int32_t type, int32_t category, const std::string& name)
    {
        CharDef_SetMaterial(CharDef(type), category, name.c_str());
    }
    void SetAttachment(int32_t type, int32_t point, const std::string& name)
    {
        CharDef_SetAttachment(CharDef(type), point, name.c_str(), nullptr);
    }
    void SetMask(int32_t type, uint32_t mask) { CharDef(type)->defaultLayers = static_cast<int32_t>(mask); }
    // The definition wearing nothing, with an empty mask.
    void ClearDef(int32_t type)
    {
        for (int32_t c = 0; c < 16; ++c)
            CharDef_SetMaterial(CharDef(type), c, nullptr);
        for (CharAttachment& a : *attachments_[type])
            CharAttachment_SetModel(&a, nullptr, nullptr, CHAR_ATTACH_SCENE);
        SetMask(type, 0);
    }
    // The player has collected the type: its record's flag bit 1.
    void SetCollected(int32_t type) { typeRecords_[type]->flags |= 0x2; }
    // The types the player may use, and only they: in the game's collection
    // and unlocked in the save data.
    void SetAvailable(const std::vector<int16_t>& types)
    {
        available_.reset();
        available_ = std::make_unique<chartypes::test::CollectedTypes>(types);
        for (size_t t = 0; t < charDefs_.size(); ++t)
            gSaveData.characterBytes[t] = 0;
        for (int16_t t : types)
            gSaveData.characterBytes[t] = 1;
    }

    CharacterInstance* MakeCharacter(int32_t type, bool player = false)
    {
        // The room's characters are the game's pool, where the type lookups find them.
        CharacterInstance* c = Character_AllocInstance();
        Characters_RecountInstances();
        records_.push_back(std::make_unique<CharRecord>());
        records_.back()->definition = CharDef(type);
        c->record = records_.back().get();
        c->entry = &entries_[type];
        c->typeId = static_cast<int16_t>(type);
        c->bodyHeight = 1.0f;
        // In play every character is active; only the player bit says who steers.
        c->stateFlags |= kCharStateMask;
        if (player)
            c->stateFlags |= kCharPlayerControlled;
        c->typeBlock.control = &pads_[made_.size() % 8];
        // Standing, in no action, on the room's floor, which is booth pad ground.
        c->typeBlock.action.id = -1;
        StandOnFloor(c);
        made_.push_back(c);
        return c;
    }
    // The room has no physics: its floor under a character is what the ground probe would find.
    void StandOnFloor(CharacterInstance* c)
    {
        c->onGround = 1;
        c->surface = kPadTerrain;
    }
    GamePadState* PadOf(CharacterInstance* c) { return c->typeBlock.control; }

    // The level's special of the name, a still level object made when the level has none.
    KuboSpecial* Special(const std::string& name)
    {
        if (KuboSpecial* found = SpecialSystem_FindSpecial(&specials_, name.c_str(), 0))
            return found;
        auto* object = new SceneObject(nullptr, RyHSpecial{}, kSceneClass);
        object->SetName(name.c_str());
        object->SetVisible(1);
        KuboSpecial* s = SpecialSystem_CreateSpecial(&specials_, object, kSceneClass);
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        s->SetMatrix(m);
        return s;
    }
    // The level has no special of the name any more: its object goes by another.
    void RemoveSpecial(const std::string& name)
    {
        if (KuboSpecial* found = SpecialSystem_FindSpecial(&specials_, name.c_str(), 0))
            found->object->SetName(("removed " + name).c_str());
    }
    // The pad's drawn box, from lo to hi about its matrix.
    void SetPadBox(const std::string& name, const float lo[3], const float hi[3])
    {
        KuboSpecial* pad = Special(name);
        for (int i = 0; i < 3; ++i) {
            padBox_.extentA[i] = lo[i];
            padBox_.extentB[i] = hi[i];
        }
        pad->object->drawn.special = RyHSpecial{reinterpret_cast<RyGScene*>(&padScene_), &padBox_};
        boxedPads_.push_back(pad->object);
    }
    // A spline of the level's scene; the same name again replaces it.
    void SetSpline(const std::string& name, const std::vector<std::array<float, 3>>& points)
    {
        std::vector<RyPoint3>& kept = splinePoints_[name];
        kept.clear();
        for (const std::array<float, 3>& p : points)
            kept.push_back(RyPoint3{p[0], p[1], p[2]});
        splines_.clear();
        for (auto& [n, at] : splinePoints_) {
            RySceneSpline spline;
            spline.name = n.c_str();
            spline.points.data = at.data();
            spline.points.count = static_cast<uint32_t>(at.size());
            spline.pointCount = static_cast<int16_t>(at.size());
            splines_.push_back(spline);
        }
        scene_->splines.data = splines_.data();
        scene_->splines.count = static_cast<uint32_t>(splines_.size());
    }

    // The voices the game sound id has started.
    int32_t Played(int32_t id) const
    {
        const int32_t i = id == kSfxCustomiserMove ? 0 : id == kSfxCustomiserAccept ? 1 : 2;
        return sound_.Voices(kSampleNames[i]);
    }
    // The world texts shown since the last clear, in the order they were asked for.
    std::vector<Text> Texts() const
    {
        std::vector<Text> out;
        for (int32_t i = 0; i < kWorldTextEntries; ++i) {
            const WorldTextEntry& e = gWorldTextPool[i];
            if (e.inUse)
                out.push_back({e.text, {e.start[0], e.start[1], e.start[2]}, e.startSize, e.blue, e.alpha});
        }
        return out;
    }
    void ClearTexts()
    {
        WorldText_Clear();
        gWorldTextCursor = 0;
    }
    // The level's party: its default player types, at most eight.
    void SetParty(std::initializer_list<int16_t> types)
    {
        std::fill(std::begin(party_), std::end(party_), int16_t(-1));
        std::copy(types.begin(), types.end(), party_);
        gCharacterLevel.defaultPlayers = party_;
    }
    // The start point of a party entry.
    void SetPartyStart(int32_t index, float x, float y, float z)
    {
        float* at = partyStarts_[index];
        at[0] = x;
        at[1] = y;
        at[2] = z;
        gPlayerStartPoints[index].position = at;
    }
    // The level's "CustomiserActive" message; -1 before it is first set.
    float Message()
    {
        GizmoAIMessageManager* manager = KUBOMessageSys_LevelManager(&world);
        for (KUBOMessage* m = manager ? manager->messages.First() : nullptr; m;
             m = CSListHeader<KUBOMessage>::Next(m))
            if (m->scope == reinterpret_cast<uintptr_t>(&world) && std::strcmp(m->name, "CustomiserActive") == 0)
                return m->value;
        return -1.0f;
    }
    // The play clock the boxes pulse on.
    void SetClock(float time) { gGameTimers.play.time = time; }
    // Seeds the engine's shared generator with the first seed whose stream
    // the test wants (the predicate steps a copy of the state) and returns it.
    template <class Wanted>
    static uint32_t SeedWhere(Wanted wanted)
    {
        uint32_t seed = 1;
        while (!wanted(seed))
            ++seed;
        RyRandSeed(seed);
        return seed;
    }

    // The game's player slots.
    CharacterInstance* (&players)[kMaxPlayers] = PlayerSlots;
    // The types of the characters the customiser made, in the order it made them.
    std::vector<int32_t> Created() const
    {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < kCharacterPoolSize; ++i) {
            const CharacterInstance& c = pool_->instances[i];
            if ((c.stateFlags & kCharInUse) && std::find(made_.begin(), made_.end(), &c) == made_.end())
                out.push_back(c.typeId);
        }
        return out;
    }
    // The menu stack with the save question and its pages.
    game::test::PageStack pages{kSaveRequestMenu};
    LevelRecord level;
    WorldInfo world;

private:
    static std::string Or(const char* s) { return s ? s : ""; }

    static constexpr const char* kSampleNames[3] = {"move", "accept", "back"};
    CharListEntry* savedList_;
    int32_t savedCount_;
    GameTimerSet savedTimers_;
    int32_t savedView_;
    RYVIEW savedViews_[RY_VIEW_COUNT];
    const char** savedTexts_;
    int32_t savedTextCount_;
    WorldTextEntry* savedTextPool_;
    int32_t savedTextCursor_;
    const int16_t* savedParty_;
    CharacterInstance* savedPlayers_[kMaxPlayers] = {};
    PlayerStartPoint savedStarts_[kMaxPlayers];
    int16_t party_[kMaxPlayers + 1] = {};
    float partyStarts_[kMaxPlayers][3] = {};
    int16_t savedSamples_[3] = {};
    ry::test::SoundScope sound_{{"move", "accept", "back"}};
    std::vector<const char*> texts_;
    std::vector<uint8_t> textPool_ = std::vector<uint8_t>(sizeof(WorldTextEntry) * kWorldTextEntries + 64);
    ScopedSaveData save_;
    std::vector<CharListEntry> entries_;
    std::vector<CharacterParams> params_;
    CharTable* savedTable_;
    GizmoTypeRegistry* savedGizmoTypes_ = nullptr;
    int32_t savedMessageType_ = -1;
    std::vector<uint8_t> gizmoArena_;
    std::vector<uint8_t> levelArena_;
    static constexpr int32_t kPadTerrain = 7;
    TerrainEntry savedPadTerrain_{};
    ResContext levelContext_{};
    std::unique_ptr<chartypes::test::LoaderScope> loader_;
    ResContext* keptContext_ = nullptr;
    std::unique_ptr<chartypes::test::CollectedTypes> available_;
    std::vector<std::unique_ptr<CharDefinition>> charDefs_;
    std::vector<std::unique_ptr<CharRecord>> typeRecords_;
    std::vector<std::unique_ptr<std::array<CharAttachment, 9>>> attachments_;
    std::vector<std::unique_ptr<CharRecord>> records_;
    std::vector<CharacterInstance*> made_;
    CharacterPool* pool_ = nullptr;
    CharacterPool* savedPool_ = nullptr;
    KineScene* savedPhysics_ = nullptr;
    CharacterInstance* savedInstances_ = nullptr;
    int32_t savedCharacterCount_ = 0;
    static constexpr int32_t kSceneClass = 3;
    static constexpr int32_t kRigidClass = 1;
    const SpecialHooks savedSpecialHooks_ = gSpecialHooks;
    const int32_t savedSceneClass_ = gSpecialSceneClass;
    const int32_t savedRigidClass_ = gSpecialRigidClass;
    SpecialSystem specials_{};
    std::vector<SceneObject*> rigids_;
    std::vector<SceneObject*> boxedPads_;
    RySpecial padBox_{};
    int padScene_ = 0;
    std::map<std::string, std::vector<RyPoint3>> splinePoints_;
    std::vector<RySceneSpline> splines_;
    std::unique_ptr<RyGScene> scene_ = std::make_unique<RyGScene>();
    GamePadState pads_[8];
};

// Presses or holds buttons on a pad for the next read.
inline void Hold(GamePadState* pad, uint32_t held) { pad->words[1] = held; }
inline void Press(GamePadState* pad, uint32_t pressed) { pad->requested = pressed; }
