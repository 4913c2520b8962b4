// A character from its files to the frame: a project, a definition and an
// animation set written through the object stream into a data folder, with
// the model scene beside them and the set's animation Deflate-wrapped in the
// set's pak; loaded through the resource loader into a level context below
// the global one; the definition's resources requested, its action tables
// built, and an instance playing the set's action through the animation cache
// and the engine's sampler, its "Trigger Layers" trigger showing the part
// the model draw puts into a 64 x 64 frame on Mesa.

#include "gameapi/charsys/AnimCache.h"
#include "gameapi/charsys/CharDefTables.h"
#include "gameapi/charsys/CharSysFileTestSupport_test.h"
#include "gameapi/charsys/CharSysFiles.h"
#include "gameapi/charsys/CharSysFrameTestSupport_test.h"
#include "gameapi/charsys/CharSysRequests.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdObjectStream.h"
#include "gameapi/editor/EdStream.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/levels/ResourceLoaderInit.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfilerequestkinds.h"
#include "ry2api/rycore/ryfile/rypath.h"
#include "ry2api/rycore/rythread_gen.h"

#include <cctype>

namespace {

using charsys::test::CharacterFrame;
using charsys::test::HalfTargetMesh;
using charsys::test::LayeredPart;

// The number the fixture's action lookup gives for "Walk". It also indexes the definition's action
// tables, so the lookup and the table checks must share it.
constexpr int32_t kWalk = 1;

template <typename T>
T* Res(const ResourceRef& ref)
{
    // A reference leads to a loader slot and the slot to the resource. Null comes back for an
    // unbound reference, a slot without a resource and a resource of another class alike, so one
    // ASSERT_NE covers all three.
    auto* entry = static_cast<ResourceSlot*>(ref.resource);
    return entry ? dynamic_cast<T*>(static_cast<Resource*>(entry->resource)) : nullptr;
}

std::string Suffix(int32_t kind)
{
    char suffix[40] = {};
    EXPECT_TRUE(RyFileGetPlatformExt(suffix, 33, kind, -1));
    return suffix;
}

// Fixture that replaces process-wide state (the character globals, the animation cache, the decode
// flag, the character folder) and puts it back or clears it in TearDown, so that other tests in
// the same program are not affected.
class CharacterFromFiles : public CharacterFrame {
protected:
    void SetUp() override
    {
        CharacterFrame::SetUp();
        RyThreadInitMain();
        // Globals left by an earlier test are dropped first. The table setup and the action lookup
        // below both write through gCharSysGlobals, so they have to follow the create call.
        CharSys_DestroyGlobals();
        CharSys_CreateGlobals();
        CharSysConfig_SetGameTables(gCharSysGlobals);
        // Stands in for the game's action list: "Walk" gives 1 and any other name gives -1. It is
        // in place before anything loads, because entries get their action number from the name.
        gCharSysGlobals->actionLookup = [](const char* name) { return std::strcmp(name, "Walk") == 0 ? kWalk : -1; };
        CharSys_DefineClasses(registry.get());
        CharAnimTriggers_RegisterBuiltIn(registry.get(), nullptr);
        previousCache_ = gAnimCache;
        gAnimCache = AnimCache_Create(1);
        ASSERT_TRUE(AnimCache_Setup(gAnimCache, 1 << 16));
        // BeginSampling in CharSysEngine.cpp copies this process-wide flag into each pose it
        // prepares. The setter hands back the old value, which TearDown restores.
        previousFullDecode_ = RyAnimSetFullDecode(0);
        loader = ResLoader_Create(0, 0, 64);
        ASSERT_NE(loader, nullptr);
        Paths_SetCharacterFolder("charsys\\");
    }
    void TearDown() override
    {
        RyPakStreamReset();
        // The loader goes while the class records, the animation cache and the character globals
        // still exist, because loaded objects refer to them, as a trigger's data does to its class
        // record.
        ResLoader_Destroy();
        CharAnimTriggers_DestroyAll();
        CharSys_DestroyAllObjects();
        Paths_SetCharacterFolder(nullptr);
        FileTypes_Clear();
        // Only the properties are deleted here. The registry itself is a fixture member and
        // outlives TearDown, so looking classes up by index still works.
        for (int32_t i = 0; i < registry.get()->classCount; ++i)
            ed::test::DeleteProperties(EdClassRegistry_GetClass(registry.get(), i));
        AnimCache_Destroy(gAnimCache);
        gAnimCache = previousCache_;
        RyAnimSetFullDecode(previousFullDecode_);
        CharSys_DestroyGlobals();
        CharacterFrame::TearDown();
    }
    // Builds the tree set, entry, trigger, range by passing each parent to MakeObject. A failing
    // ASSERT leaves only this function, so the test body checks HasFailure() once the data is
    // written.
    void FillSet(CharAnimSet* set, uint32_t preparedSize)
    {
        using charsys::test::MakeObject;
        set->compressionMode = 2;
        auto* entry = static_cast<CharAnimEntry*>(MakeObject("Character Anim Entry", set));
        ASSERT_NE(entry, nullptr);
        entry->action = RyStrDup(0, "Walk", "test");
        entry->animFile = RyStrDup(0, "walk", "test");
        entry->entryFrame = 0;
        entry->exitFrame = 29;
        // The length before Deflate. It has to come from the same prepared bytes that WriteData
        // packs into the pak.
        entry->uncompressedSizes[0] = int32_t(preparedSize);
        CharAnimTriggerParams type{RyStrDup(0, "Trigger Layers", "test")};
        auto* trigger = static_cast<CharAnimTrigger*>(MakeObject("Character Anim Trigger", entry, &type));
        // Freed straight after MakeObject and ahead of the null check, so the string does not leak
        // when the creation fails.
        RyMemFree(0, type.triggerType);
        ASSERT_NE(trigger, nullptr);
        auto* layers = static_cast<CharTriggerLayersData*>(MakeObject("Animation Trigger Layers Data", nullptr));
        ASSERT_NE(layers, nullptr);
        // Bit 1, which is layer 1. An instance showing only layer 0 goes from 0x1 to 0x1 | 0x2 =
        // 0x3 when the trigger fires.
        layers->layersOn = 0x2;
        // The layers data was made without a parent and hangs from the trigger as a class record
        // and an object pointer. Both are set by hand and must name the same class.
        trigger->triggerData.classRecord = EdClassRegistry_FindClass(registry.get(), "Animation Trigger Layers Data");
        trigger->triggerData.object = layers;
        // Wide enough to contain the entry's whole run of 0 to 29, so the short advance in the
        // test is sure to land inside it.
        const CharTriggerRangeParams frames{0.0f, 100.0f};
        ASSERT_NE(MakeObject("Character Anim Trigger Range", trigger, &frames), nullptr);
    }
    // The project "heroes.apj" listing "hero.cd" (model "hero", one reference
    // "hero") and "anims\hero.as" (one Deflate entry "Walk" of animation "walk"
    // whose "Trigger Layers" trigger turns on layer 1 over frames 0 to 100),
    // the model scene and the set's pak holding the animation.
    void WriteData()
    {
        const std::string prepared = charsys::test::PreparedAnimation({0.0f});
        charsys::test::WriteHeroProject(
            registry.get(), root, [](CharDefinition* d) { d->modelFile = RyStrDup(0, "hero", "test"); },
            [this, &prepared](CharAnimSet* set) { FillSet(set, uint32_t(prepared.size())); });
        // The model: one skeleton of one joint.
        ry::test::SceneFile scene;
        scene.skeletons = ry::test::StreamBytes().count(1).bytes(ry::test::Skeleton(4, 1)).s;
        root.Write("charsys/hero" + Suffix(2), scene.Bytes());
        std::string entryName = "walk_def" + Suffix(0);
        // The pak entry is stored under a lower-case name. The cast matters because tolower is
        // undefined for negative char values.
        for (char& c : entryName)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        root.Write("charsys/anims/hero.pak", ry::test::PakBytes({{entryName, ry::test::DeflateBlock(prepared)}}));
    }

    ed::test::RegistryScope registry;
    ry::test::FileLayerRoot root;
    // Not owned through this pointer: ResLoader_Destroy in TearDown ends it.
    ResourceLoader* loader = nullptr;
    AnimCache* previousCache_ = nullptr;
    uint8_t previousFullDecode_ = 0;
};

TEST_F(CharacterFromFiles, ALoadedCharacterPlaysItsSetsActionAndDrawsThePartItsTriggerShows)
{
    HalfTargetMesh::BeforeDevice();
    ASSERT_TRUE(Create());
    charsys::test::MaterialPool pool;
    constexpr uint32_t kGreen = 0xFF00FF00u;
    HalfTargetMesh half;
    ASSERT_TRUE(half.Make(kGreen));
    WriteData();
    // An ASSERT that fails inside WriteData or FillSet returns from that helper alone, so the test
    // has to stop itself here.
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(EditorFile_FindByPath("charsys\\hero.cd"), nullptr) << "nothing written stays";

    // The set asked for first or through the definition's reference: either
    // way the reference binds to the project's set file in the level.
    for (const bool setFirst : {false, true}) {
        SCOPED_TRACE(setFirst ? "set first" : "definition first");
        // Each pass gets its own context and frees it at the end, so the second order of requests
        // starts with nothing loaded by the first.
        ResContext* level = ResContext_Create(loader, "Level", nullptr, 0, 0);
        ASSERT_NE(level, nullptr);
        ResourceRef setHandle, definitionHandle;
        if (setFirst) {
            const CharAnimSetResourceInfo setInfo("charsys\\anims\\hero.as", "charsys\\heroes.apj");
            ResourceLoader_Request(&setHandle, loader, &setInfo, level, 1);
            RyPakStreamReset();
            ASSERT_NE(Res<CharAnimSetResource>(setHandle), nullptr);
        }
        const CharDefResourceInfo info("charsys\\hero.cd", "charsys\\heroes.apj", 1);
        ResourceLoader_Request(&definitionHandle, loader, &info, level, 1);
        RyPakStreamReset();
        auto* resource = Res<CharDefResource>(definitionHandle);
        ASSERT_NE(resource, nullptr);
        // State 3 is what SceneOfRef and Animation in CharSysEngine.cpp demand before they use a
        // resource; in any other state they return null.
        EXPECT_EQ(resource->state, 3);
        auto* definitionFile = dynamic_cast<CharDefFile*>(EditorFile_FindByPath("charsys\\hero.cd"));
        ASSERT_NE(definitionFile, nullptr);
        EXPECT_TRUE(definitionFile->IsLoaded(level));
        EXPECT_FALSE(definitionFile->IsLoaded(loader->current)) << "loaded for the level only";
        CharDefinition* definition = CharDefFile_FindDefinition(definitionFile, level);
        ASSERT_NE(definition, nullptr);
        ASSERT_NE(definition->animSets.first, nullptr);
        auto* setFile = dynamic_cast<CharAnimSetFile*>(EditorFile_FindByPath("charsys\\anims\\hero.as"));
        ASSERT_NE(setFile, nullptr);
        EXPECT_EQ(definition->animSets.first->animSetFile, setFile);
        CharAnimSet* set = CharAnimSetRef_SetFor(definition->animSets.first, level);
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set->entries.count, 1);
        CharAnimEntry* entry = set->entries.first;
        EXPECT_EQ(entry->actionNumber, kWalk) << "the entry's action resolved by name";
        ASSERT_EQ(entry->triggers.count, 1);
        EXPECT_EQ(entry->triggers.first->type, gCharTriggerLayers);

        // As the game does with a loaded definition: its resources, then its tables.
        CharDef_RequestResources(definition, 1, level);
        RyPakStreamReset();
        auto* model = Res<CharacterResource>(definition->model);
        ASSERT_NE(model, nullptr);
        ASSERT_NE(model->character, nullptr) << "the model scene loaded";
        auto* walk = Res<AnimResource>(entry->animation);
        ASSERT_NE(walk, nullptr) << "the animation was asked for";
        ASSERT_NE(walk->animation, nullptr) << "read from the set's pak";
        // The kind decides how the engine reads the block: only a stored animation has its size
        // word checked against the loaded size, others against the unpacked size.
        EXPECT_EQ(walk->kind, ANIMCACHE_DEFLATE);
        EXPECT_STREQ(walk->subPakPath, "charsys\\anims\\hero.pak");
        CharDef_BuildAnimTable(definition, level);
        ASSERT_EQ(definition->firstEntry.size(), 878u);
        // The set has a single entry for this action, hence one variant.
        EXPECT_EQ(definition->variantCount[kWalk], 1);

        // Drawing once is enough, so the set-first pass checks only binding, loading and release.
        if (!setFirst) {
            RyGScene* scene = static_cast<RyGScene*>(model->character);
            // CharSysEngine copies a scene's part handles once, when it first builds its record of
            // that scene. The part must therefore be bound before the instance first asks for the
            // scene.
            LayeredPart hat(scene, &half.mesh, half.material);
            ASSERT_TRUE(hat.bound);
            CharInst inst;
            CharInst_Init(&inst, definition, nullptr, nullptr);
            inst.layerMask = 0x1;
            inst.forcedLod = 0;
            ASSERT_NE(CharInst_PlayAction(&inst, kWalk, 0, 0), 0);
            // Taken before the first draw, so the later check counts unpacking over both draws:
            // exactly one, however often the animation is sampled.
            const uint32_t decodes = gAnimCache->decodeCount;
            BeginFrame();
            EXPECT_EQ(CharInst_Draw(&inst, nullptr, nullptr, nullptr), 0) << "layer 1 is off: nothing to draw";
            CharInst_Advance(&inst, 0.1f, 1.0f);
            CharInst_FireTriggers(&inst);
            EXPECT_EQ(inst.layerMask, 0x3u);
            ++RyFrameCounter; // the next frame evaluates the new layers
            EXPECT_EQ(CharInst_Draw(&inst, nullptr, nullptr, nullptr), 1) << "the colour pass drew";
            // Put back so that FinishFrame runs with the count the frame had before the step.
            --RyFrameCounter;
            EXPECT_EQ(gAnimCache->decodeCount, decodes + 1) << "the block was unpacked through the cache";
            EXPECT_EQ(inst.jointCount, 1u);
            int green = 0, clear = 0;
            FinishFrame(kGreen, &green, &clear);
            // Half of the 64 x 64 target is 32 * 64 = 2048 pixels. The two counts add up to all
            // 4096, which leaves no pixel of a third colour.
            EXPECT_EQ(green, 32 * 64) << "the part covers the left half";
            EXPECT_EQ(clear, 32 * 64);
            CharInst_Release(&inst);
        }

        // Released, the level's character goes with everything it loaded.
        CharDef_Release(definition, 0);
        // The handles are let go after the definition's own resources. The checks below then find
        // neither file and a loaded count of 0, before the context itself is freed.
        definitionHandle.Release();
        setHandle.Release();
        RyPakStreamReset();
        EXPECT_EQ(EditorFile_FindByPath("charsys\\hero.cd"), nullptr);
        EXPECT_EQ(EditorFile_FindByPath("charsys\\anims\\hero.as"), nullptr);
        EXPECT_EQ(loader->loadedCount, 0);
        ResourceLoader_FreeContext(loader, &level);
    }
    // Both passes share this mesh, so its device data is released only after the loop, and still
    // ahead of CharacterFrame::TearDown.
    ReleaseDeviceData(&half.mesh);
}

} // namespace
