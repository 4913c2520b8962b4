// Every file of the sample set read back by its own reader through the
// engine's file layer from a freshly written folder, with no error report,
// each result checked; then every binary file cut short is refused.
#include "sample/SampleData.h"
#include "sample/SampleBuilderSet.h"
#include "sample/SampleArena.h"
#include "sample/SampleArenaCaster.h"
#include "sample/SampleSpellBolt.h"
#include "sample/SampleCellar.h"
#include "sample/SampleCutscene.h"
#include "game/cutscenes/CutscenePlay.h"
#include "gameapi/cutscene/SceneObjSample.h"
#include "game/gizmos/GizmoLedge.h"
#include "game/gizmos/GizmoLift.h"
#include "game/gizmos/GizmoLightBeam.h"
#include "gameapi/keyword-files/EffectScript.h"
#include "game/gizmos/GizmoSwitch.h"
#include "sample/SampleWorkshop.h"
#include "sample/SampleWorkshopBeam.h"
#include "sample/SampleWorkshopLift.h"
#include "sample/SampleCharacter.h"
#include "sample/SampleGizmos.h"
#include "sample/SampleHub.h"
#include "sample/SampleHubShop.h"
#include "sample/SampleLighting.h"

#include "game/pickups/GizmoPickup.h"
#include "game/app/PermData.h"
#include "gameapi/charsys/CharDefTables.h"
#include "gameapi/charsys/CharSysFiles.h"
#include "gameapi/charsys/CharSysLookups.h"
#include "gameapi/charsys/CharSysRequests.h"
#include "gameapi/editor/EditorFile.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/ResourceLoaderInit.h"
#include "gameapi/levels/ResourceRef.h"
#include "gameapi/levels/Resources.h"
#include "ry2api/rycore/ryfile/ryfilerequestkinds.h"
#include "ry2api/rycore/ryfile/rypakfile.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/rycore/rystringbank.h"
#include "ry2api/rycore/rythread_gen.h"

#include "game/actions/BoltTypes.h"
#include "game/characters/CharPivots.h"
#include "game/chartypes/AnimIndex.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/characters/AnimationNames.h"
#include "game/aiscript/AIGameTables.h"
#include "ry2api/ry3d/ryanimlocator.h"
#include "ry2api/ry3d/ryscenequery.h"
#include "ry2api/ry3d/rysceneupdate.h"
#include "ry2api/ry3d/ryspecial.h"
#include "game/chartypes/CharList.h"
#include "game/cutscenes/ClipList.h"
#include "game/cutscenes/CutsceneTable.h"
#include "physics/KineSceneFile.h"
#include "game/gizmos/GizmoDoorNetworks.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoPotionTable.h"
#include "game/actions/SpecialMoves.h"
#include "game/levels/EffectSlots.h"
#include "game/vehicles/VehicleSetup.h"
#include "sample/SampleYard.h"
#include "game/gizmos/GizmoSecurityDoorTypes.h"
#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/levels/Terrain.h"
#include "game/front-end/SpellTable.h"
#include "game/cutscenes/StartUpCutscene.h"
#include "game/displays/InteractiveDisplayManager.h"
#include "game/chartypes/CharCollection.h"
#include "game/app/GameConfig.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/ai/AIScriptLoader.h"
#include "gameapi/ai/AIScriptRunner.h"
#include "gameapi/editor/EdStream.h"
#include "gameapi/framework/FrameworkSystemMenus.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/PlayEngine.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/levels/LevelEditorData.h"
#include "gameapi/editor/ClassEditor.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/lights/RTLLights.h"
#include "gameapi/lights/RTLSearch.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "game/app/PlayModes.h"
#include "game/levels/LevelSets.h"
#include "game/basics/PermBuffer.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/rymesh/PC/ryvertexformat.h"
#include "ry2api/shaderbuilder/ShaderMtlDescFilter.h"
#include "sample/writers/RySceneWriter.h"
#include "ry2api/ry3d/rytexread.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/ry3d/ryscenerender.h"
#include "ry2api/rymesh/ryrendermesh.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryassert.h"
#include "ry2api/rycore/ryqfnt.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "Pellum/GamePath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using sample::kSampleLevels;

// Filled by Record while the fixture's handler is installed. The row loop empties it before each
// reader runs and compares it with an empty vector afterwards, so a report fails the row that
// caused it and its text shows in the failure message.
std::vector<std::string> gReports;
// A report without text is kept as an empty string, not dropped: the vector then still holds one
// element and the row's comparison with an empty vector fails. The first argument is ignored, so
// reports of any kind count alike.
void Record(int, const char* text) { gReports.push_back(text ? text : ""); }

// A scene's drawable geometry as the loader leaves it: `meshes` meshes, each
// one item of the first level (a matrix command turned identity, then the
// mesh command bound to its mesh) with a bound material, every mesh holding
// its vertex stream and index range.
void ExpectDrawable(const RyGScene* s, uint32_t meshes)
{
    // A failed ASSERT here leaves only this helper, not the row or test that called it. The null
    // and count checks therefore come before the pointers and indexes they guard, while the caller
    // carries on with its own checks.
    ASSERT_NE(s->meshes, nullptr);
    ASSERT_EQ(s->meshes->count, meshes);
    const RySceneDisplay* r = s->displayRecord;
    ASSERT_NE(r, nullptr);
    // Only the first level is looked at. Its secondCount, second and partIndices describe the same
    // items, so index i in the loop below reaches one item's command and its material.
    ASSERT_GE(r->levelCount, 1u);
    const RySceneLevel& level = r->levels[0];
    ASSERT_EQ(uint32_t(level.secondCount), meshes);
    ASSERT_NE(s->materials, nullptr);
    // Mesh i is paired with item i of the level, so the order counts as well as the number: two
    // meshes whose items are swapped fail the operand check below although both are drawn.
    for (uint32_t i = 0; i < meshes; ++i) {
        SCOPED_TRACE(i);
        const RyRenderMesh& m = s->meshes->data[i];
        EXPECT_EQ(m.bufferCount, 1u);
        ASSERT_NE(m.buffers[0].buffer, nullptr);
        EXPECT_EQ(m.buffers[0].buffer->vertexCount, m.vertexCount);
        EXPECT_NE(m.buffers[0].buffer->elements[RYMESH_NORMAL], 0u) << "a normal per vertex, for the lights";
        ASSERT_NE(m.indexBuffer, nullptr);
        EXPECT_GT(m.indexCount, 0u);
        // Three indices make a triangle, so a count that is no multiple of three would leave a
        // broken last triangle.
        EXPECT_EQ(m.indexCount % 3, 0u);
        // The meshes may share one index buffer, each with a range of its own. The range has to
        // end inside the buffer: a mesh that starts at index 36 with 36 indices needs a buffer of
        // at least 72.
        EXPECT_LE(m.firstIndex + m.indexCount, m.indexBuffer->count);
        const uint32_t item = level.second[i];
        // The item must be at least 1 because the command just before it is read too, as item - 1.
        // Together with the upper bound this keeps both command lookups inside the list.
        ASSERT_GE(item, 1u);
        ASSERT_LT(item, r->commandCount);
        EXPECT_EQ(r->commands[item].opcode, 0xB3);
        // The stored operand must be the address of this very mesh in the scene's mesh array,
        // which shows that the loader has put a pointer in the command. The array must therefore
        // not move once the scene is loaded.
        EXPECT_EQ(r->commands[item].operand, uint64_t(uintptr_t(&m)));
        EXPECT_EQ(r->commands[item - 1].opcode, 0xB2) << "the identity matrix command";
        // One part index serves two tables: the display record's material pointers and the scene's
        // stored material records. Both are read with it below, so it is checked against the
        // declared count first.
        ASSERT_LT(level.partIndices[i], s->materials->declaredCount);
        EXPECT_NE(r->materials[level.partIndices[i]], nullptr);
        // Stored records, so the draws get the mesh's colour, not a zeroed one.
        const RYMTL& mat = s->materials->materials.data[level.partIndices[i]];
        // The colour is laid out 0xAARRGGBB. For 0xFF7A8A6A the shift by 24 leaves 0xFF, so it is
        // opaque, and the mask in the next check leaves 0x7A8A6A, which is not black.
        EXPECT_EQ(mat.desc.diffuseColour >> 24, 0xFFu) << "an opaque material colour";
        EXPECT_NE(mat.desc.diffuseColour & 0xFFFFFFu, 0u) << "a material colour other than black";
        EXPECT_EQ(mat.desc.word1, 4096u);
        // The meshes hold world positions: a material taking its vertices as
        // already on the screen would draw them as pixel coordinates.
        EXPECT_EQ(mat.desc.bitsA & (1u << 18), 0u) << "world-space vertices, not pre-transformed ones";
        EXPECT_NE(mat.desc.bitsA & (1u << 8), 0u) << "layer 0 takes the vertex colour";
        EXPECT_EQ(RyMtlDescFeatureB(mat.desc) & (1u << 20), 0u) << "lit by the scene's lights, not unlit";
        EXPECT_EQ(mat.desc.layerIds[0], -1) << "an untextured layer";
        EXPECT_EQ(mat.valueA, -1);
        EXPECT_EQ(mat.valueB, -1);
    }
    EXPECT_EQ(s->materials->materials.count, s->materials->declaredCount) << "every declared material is stored";
    // This runs over the whole command list and not just the items of the first level, so a
    // command of this opcode with a zero operand is found wherever it stands.
    for (uint32_t c = 0; c < r->commandCount; ++c) {
        if (r->commands[c].opcode == 0x80) {
            EXPECT_NE(r->commands[c].operand, 0u) << c;
        }
    }
}

// A texture file read by the texture loader, the texture it makes recorded
// (the texture system needs its decode thread): one level of that size,
// every byte of it given.
struct RecordedTexture {
    // The create function hands the loader a pointer to this member, so the record must stay where
    // it is until the load has returned.
    RyTexture texture{};
    // The pixel bytes the loader writes, followed by 16 guard bytes. The create function sizes it
    // from the width and height the loader asks for, so its size also tells which dimensions were
    // read from the file.
    std::vector<uint8_t> level;
    uint32_t format = 0, levels = 0;
};
// The functions below are plain function pointers and cannot capture anything, so they reach the
// current record through this global. It is set only while LoadRecordedTexture runs; the functions
// dereference it without a null check.
RecordedTexture* gRecordedTexture = nullptr;
// Stand in for the texture system during one load. The create function fills the record and the
// next one gives the loader the level buffer to write into; the others do nothing or return null.
// The entries are matched by position, so their order has to follow the members of RyTexReadOps.
const RyTexReadOps kRecordingTextureOps = {
    [](uint32_t format, uint32_t w, uint32_t h, uint32_t levels, uint32_t, uint32_t) -> RyTexture* {
        RecordedTexture& r = *gRecordedTexture;
        r.format = format;
        r.levels = levels;
        // The id is the sign that a load went through these functions: the tests expect
        // LoadRecordedTexture to return 7 for a texture that was taken and 0 for one that was
        // refused.
        r.texture.id = 7;
        r.texture.width = uint16_t(w);
        r.texture.height = uint16_t(h);
        r.texture.format = format;
        r.texture.levels = uint8_t(levels);
        // Four bytes a pixel and 16 more, all set to 0xEE before the loader writes. A 16 by 16
        // texture gets 1024 + 16 = 1040 bytes, and the first byte still 0xEE afterwards shows
        // where the reading stopped.
        r.level.assign(size_t(w) * h * 4 + 16, 0xEE);
        return &r.texture;
    },
    [](RyTexture*, uint32_t, uint32_t) -> void* { return gRecordedTexture->level.data(); },
    [](RyTexture*) {},
    [](RyTexture*) -> void* { return nullptr; },
    [](RyTexture*) {},
};

// Loads a texture with the recording functions in place and returns the id the loader gives. The
// name goes in without its ending: "stuff\\gradient" reads the set's stuff\gradient_RUV.tex. The
// caller owns the record and looks at it after the call.
int LoadRecordedTexture(const char* name, RecordedTexture* recorded)
{
    gRecordedTexture = recorded;
    RyTexReadSetOps(&kRecordingTextureOps);
    const int id = RyTexLoadFile(name);
    // The functions are taken out before the global is cleared, so the recording functions are
    // never installed while their record pointer is null. The record is usually a local of the
    // caller and must not be reached once this returns.
    RyTexReadSetOps(nullptr);
    gRecordedTexture = nullptr;
    return id;
}

// The expected size is checked twice, through the dimensions in the texture and through the buffer
// made from them, and then the two bytes on either side of the level's end are looked at.
void ExpectTexture(const char* name, uint32_t width, uint32_t height)
{
    RecordedTexture recorded;
    EXPECT_EQ(LoadRecordedTexture(name, &recorded), 7) << name;
    EXPECT_EQ(recorded.format, 7u) << "32-bit pixels";
    EXPECT_EQ(recorded.levels, 1u);
    EXPECT_EQ(recorded.texture.width, width);
    EXPECT_EQ(recorded.texture.height, height);
    const size_t bytes = size_t(width) * height * 4;
    // The two byte checks below index up to the first guard byte, so a texture of another size has
    // to stop here. For 16 by 16 they look at bytes 1023 and 1024.
    ASSERT_EQ(recorded.level.size(), bytes + 16);
    // The check holds only while the texture's own last byte is something other than 0xEE. A
    // change to the sample texture that makes it 0xEE would fail here even though the level was
    // read whole.
    EXPECT_NE(recorded.level[bytes - 1], 0xEE) << "the whole level was read";
    EXPECT_EQ(recorded.level[bytes], 0xEE) << "and no more";
}

// Gives each test a freshly written set in its own data root, a permanent buffer of its own and a
// recording report handler. The engine globals it redirects are saved first and put back at the
// end, because the buffer they point into is freed together with the fixture.
class SampleReadBack : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        // The set is written before the recording handler goes in, so reports made while writing
        // are not in gReports. A failure here is fatal and the test body is then not run.
        ASSERT_TRUE(sample::SampleData_Write(root_.root(), &error)) << error;
        // 1 << 22 is 4 MiB, zeroed. The loaders take their memory from it by moving the cursor
        // forward, and the tests do not hand any back, so all that one test reads has to fit.
        perm_.assign(1 << 22, 0);
        savedCursor_ = *PermBuffer_Cursor();
        savedEnd_ = *PermBuffer_End();
        *PermBuffer_Cursor() = perm_.data();
        *PermBuffer_End() = perm_.data() + perm_.size();
        // Saved along with the buffer's cursor and end: a character list read during a test may
        // lie in perm_, and a pointer to it must not outlive the fixture.
        savedCharList_ = gCharList;
        savedCharCount_ = gCharListCount;
        gReports.clear();
        savedReport_ = RySetAssertMsgHandler(Record);
        Terrain_ResetBuiltIns();
    }
    void TearDown() override
    {
        RySetAssertMsgHandler(savedReport_);
        // The scene record must still be readable after its heap blocks are gone, since the arena
        // slot's number is read from it for the second call. Releasing the slot first would turn
        // this around.
        for (RyGScene* s : scenes_) {
            RySceneReleaseHeapBlocks(s);
            RySceneArenaSlotRelease(s->arenaSlot);
        }
        gCharList = savedCharList_;
        gCharListCount = savedCharCount_;
        *PermBuffer_Cursor() = savedCursor_;
        *PermBuffer_End() = savedEnd_;
    }
    // Loads a scene by its game path and keeps it for TearDown, so callers never release it
    // themselves. The path carries no platform part: "stuff\\things.gsc" stands for the file
    // things_ruv.gsc. Null comes back for a scene that is refused.
    RyGScene* LoadScene(const char* path)
    {
        RyGScene* s = RySceneLoad(nullptr, nullptr, path);
        // A refused scene is not kept, so TearDown can dereference each entry of the list without
        // a check.
        if (s)
            scenes_.push_back(s);
        return s;
    }

    // Declared first, so it is constructed before the other members and destroyed after them; the
    // data root outlasts the buffer and the scene list.
    ry::test::FileLayerRoot root_;
    std::vector<uint8_t> perm_;
    std::vector<RyGScene*> scenes_;

private:
    uint8_t* savedCursor_ = nullptr;
    uint8_t* savedEnd_ = nullptr;
    CharListEntry* savedCharList_ = nullptr;
    int32_t savedCharCount_ = 0;
    RyAssertMsgHandler savedReport_ = nullptr;
};

// The file's bytes as the engine's file layer reads them, against what is on disk.
std::string FileLayerBytes(const std::string& gamePath)
{
    // The name is resolved by the engine's own file layer, whereas the value it is compared with
    // is read straight from the disk path. A file written under a name the game cannot find
    // therefore shows up here.
    const uint32_t file = RyFileOpen(gamePath.c_str(), 0);
    // The marker text makes a file that would not open look different from an empty one, for which
    // the function returns an empty string.
    if (!file)
        return "<not opened>";
    // The reported size only sizes the buffer. The string is then cut to the number of bytes the
    // read returned, so a short read compares unequal instead of being padded with zeros, and a
    // negative result gives an empty string.
    std::string bytes(static_cast<size_t>(RyFileGetSize(file)), '\0');
    const int32_t n = bytes.empty() ? 0 : RyFileRead(file, bytes.data(), static_cast<int32_t>(bytes.size()));
    RyFileClose(file);
    bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return bytes;
}

// A GUI project read by the GUI's own loader into a fresh GUI.
void ExpectGUIFile(const char* path)
{
    // The load is checked with EXPECT and not ASSERT, so the clean-up below runs for a failed file
    // too and the next GUI row starts fresh.
    auto* gui = new GameGUIThing;
    EXPECT_NE(gui->LoadGUIFile(path, false, false), nullptr) << path;
    // The object is deleted through the class's own instance and the global pointer is then set to
    // null, so nothing later finds the freed GUI. The play engine is reset last.
    delete GameGUIThing::Instance();
    gGameGUIThing = nullptr;
    PlayEngine::Reset();
}

// The character files read as the game reads them: the eight projects
// loaded into a permanent context through the resource loader, a
// character's definition (the walker's unless told) by its list name into a
// level below it, then everything the definition names.
struct CharacterRead {
    // The steps build on one another: loader, permanent context, the projects in it, the level
    // context below it, the definition, then what the definition names. A step that finds nothing
    // leaves definition or set null, so the rows check those before using them.
    explicit CharacterRead(const char* definitionPath = sample::kWalkerDefinition)
    {
        RyThreadInitMain();
        Paths_SetCharacterFolder(sample::kCharacterFolder);
        loader = ResLoader_Create(0, 0, 64);
        perm = ResContext_Create(loader, "Perm", nullptr, 0, 0);
        char paths[kPermProjectsMax][kPermProjectPathBytes];
        // The path array has room for kPermProjectsMax entries, and n says how many were filled
        // in. The loop reads only those; the others are uninitialised.
        const int32_t n = PermData_ProjectPaths(1, sample::kCharacterFolder, paths);
        for (int32_t i = 0; i < n; ++i)
            projects += Framework_LoadProjectInto(perm, paths[i]);
        Framework_FinishProjects(perm);
        // Made with the permanent context as its parent, and only after the projects there are
        // finished, because the definition requested into it is looked up in what the projects
        // brought in.
        level = ResContext_Create(loader, "Level", perm, 0, 0);
        const CharDefResourceInfo info(definitionPath, sample::kWalkerProject, 1);
        // The request and its completion are two steps. The entry is looked up only after
        // FinishPending, when the load has been carried through.
        ResourceLoader_Request(&definitionRef, loader, &info, level, 0);
        ResourceLoader_FinishPending(loader);
        definition = CharDefResource_FindEntryForContext(&definitionRef);
        if (definition) {
            // A second round of requests: the definition has to be present before the resources it
            // names can be asked for. They are finished in turn before the animation set is looked
            // up, so a row sees the model and the animations loaded.
            CharDef_RequestResources(definition, 1, level);
            ResourceLoader_FinishPending(loader);
            // Only the first animation set of the definition is taken. A definition without one
            // leaves set null, and so does one that was not found at all.
            set = definition->animSets.first ? CharAnimSetRef_SetFor(definition->animSets.first, level) : nullptr;
        }
    }
    // Takes things down from the inside out: the definition while its reference is still held,
    // then the reference, the projects, the pack stream, the level context and the loader. Each
    // row makes its own CharacterRead, so this must leave the character system empty for the next
    // one.
    ~CharacterRead()
    {
        if (definition)
            CharDef_Release(definition, 0);
        definitionRef.Release();
        Framework_ReleaseProjects();
        RyPakStreamReset();
        ResourceLoader_FreeContext(loader, &level);
        ResLoader_Destroy();
        CharSys_DestroyAllObjects();
    }
    template <typename T>
    static T* Res(const ResourceRef& ref)
    {
        // Null stands for three cases: a reference with no slot, a slot with no resource, and a
        // resource of another type, which the dynamic_cast turns to null. One null check in the
        // caller covers them all.
        auto* entry = static_cast<ResourceSlot*>(ref.resource);
        return entry ? dynamic_cast<T*>(static_cast<Resource*>(entry->resource)) : nullptr;
    }
    // The project file loaded from the path, null when none.
    static CharSysProjectFile* Project(const char* path)
    {
        // The paths are compared without regard to case. A project slot that holds no file is
        // passed over, and a file of the right path but another type gives null.
        for (int32_t i = 0; i < Framework_ProjectCount(); ++i)
            if (auto* p = Res<CharSysProjectResource>(*Framework_Project(i)))
                if (p->projectFile && RyStrICmp(p->projectFile->fullPath, path) == 0)
                    return dynamic_cast<CharSysProjectFile*>(p->projectFile);
        return nullptr;
    }

    ResourceLoader* loader = nullptr;
    ResContext* perm = nullptr;
    ResContext* level = nullptr;
    int32_t projects = 0;
    ResourceRef definitionRef;
    // Found through definitionRef and released before it. It stays null when the definition file
    // was refused or its list name is unknown.
    CharDefinition* definition = nullptr;
    CharAnimSet* set = nullptr;
};

// First the bytes of each file of the set are compared through the file layer, then the table
// below runs each reader. The rows run in order and leave engine tables loaded for later ones: the
// level table of the first row is what the areas, the cutscene and the doors refer to by number,
// so it has to stay in front.
TEST_F(SampleReadBack, EveryFileOfTheSetReadsBackThroughItsOwnReader)
{
    // The whole set is there as the file layer sees it.
    for (const std::string& path : sample::SampleData_Paths())
        EXPECT_EQ(FileLayerBytes(path), ry::test::ReadFile(sample::SampleData_DiskPath(root_.root(), path))) << path;

    // The path is the name the game asks for, so a scene stands without its platform part. The
    // function holds the whole check, and a failed ASSERT in it ends only that row.
    struct Row {
        const char* path;
        std::function<void()> read;
    };
    // The end of the buffer for loaders that take it by value. It stays the same throughout, while
    // the cursor moves forward with each file read.
    uint8_t* const permEnd = perm_.data() + perm_.size();
    const Row rows[] = {
        {"levels\\levels.txt",
         [] {
             Levels_ConfigureList();
             // One row a level of the set, in its order, then the builder's resource set.
             ASSERT_EQ(gLevelCount, int32_t(std::size(kSampleLevels)) + 1);
             for (int32_t i = 0; i < int32_t(std::size(kSampleLevels)); ++i) {
                 EXPECT_STREQ(gLevels[i].folder, kSampleLevels[i].folder);
                 EXPECT_STREQ(gLevels[i].name, kSampleLevels[i].folder);
             }
             // The builder's set follows the sample levels in the table. That is why the level
             // count is one more than the list and why the level index of each sample level is
             // still its place in kSampleLevels.
             EXPECT_STREQ(gLevels[gLevelCount - 1].folder, "Sets");
             EXPECT_STREQ(gLevels[gLevelCount - 1].name, sample::kBuilderSetName);
             // The folder must be one from kSampleLevels. SampleData_LevelIndex gives -1 for any
             // other, which would index in front of the table.
             const auto level = [](const char* folder) { return gLevels[sample::SampleData_LevelIndex(folder)]; };
             // The yard: an ordinary level too.
             EXPECT_TRUE(level("yard").flags & kLevelScene);
             // The workshop: an ordinary level with its scene.
             EXPECT_TRUE(level("workshop").flags & kLevelScene);
             // An ordinary level with its scene, not a status screen's
             // level (which would show no HUD and draw its white fade over play).
             EXPECT_TRUE(level("sample").flags & kLevelScene);
             EXPECT_FALSE(level("sample").flags & kLevelStatus);
             // The new game's level is a pointer into the table, not a copy. It is row 0 because
             // "sample" is the one entry whose words hold newgame_level.
             EXPECT_EQ(gNewGameLevel, &gLevels[0]);
             // The arena: an ordinary level that plays with AI, not the new game's.
             EXPECT_TRUE(level("arena").flags & kLevelScene);
             EXPECT_TRUE(level("arena").flags & (1u << 1)) << "its AI is loaded";
             EXPECT_FALSE(level("arena").flags & kLevelStatus);
             EXPECT_TRUE(level("courtyard").flags & kLevelScene);
             // The cellar: an ordinary level with its scene, whose camera sock the level scene holds.
             EXPECT_TRUE(level("cellar").flags & kLevelScene);
             EXPECT_TRUE(level("cellar").flags & (1u << 1));
             // The hub: a hub level, so that it gets the hub's hooks; no other is.
             for (const sample::SampleLevel& l : kSampleLevels)
                 EXPECT_EQ(bool(level(l.folder).flags & kLevelHub), std::strcmp(l.folder, "hub") == 0) << l.folder;
         }},
        {"levels\\areas.txt",
         [] {
             Areas_ConfigureList();
             // One area a level.
             ASSERT_EQ(gAreaCount, int32_t(std::size(kSampleLevels)));
             for (int32_t i = 0; i < gAreaCount; ++i) {
                 EXPECT_STREQ(gAreas[i].folder, kSampleLevels[i].folder);
                 EXPECT_EQ(gAreas[i].levelCount, 1);
                 // The two tables are written from one list in one order, so area i holds level i
                 // and nothing else. The hub is entry 4 of the list, which makes it both level 4
                 // and area 4.
                 EXPECT_EQ(gAreas[i].levels[0], i);
             }
             // The hub's area is a hub area: leaving a level for it sets the way back; no other is.
             for (int32_t i = 0; i < gAreaCount; ++i)
                 EXPECT_EQ(bool(gAreas[i].flags & kAreaHub), std::strcmp(kSampleLevels[i].folder, "hub") == 0) << kSampleLevels[i].folder;
             // The arena is the one area that drops coins: its creatures leave their type's coin value.
             for (int32_t i = 0; i < gAreaCount; ++i)
                 EXPECT_EQ(bool(gAreas[i].flags & kAreaBonus), std::strcmp(kSampleLevels[i].folder, "arena") == 0)
                     << kSampleLevels[i].folder;
             // The hall is the one peril area, whose hub panel shows its rescue once done.
             for (int32_t i = 0; i < gAreaCount; ++i)
                 EXPECT_EQ(bool(gAreas[i].flags & (1u << 31)), std::strcmp(kSampleLevels[i].folder, "hall") == 0)
                     << kSampleLevels[i].folder;
         }},
        {"levels\\episodes.txt",
         [] {
             Episodes_ConfigureList();
             ASSERT_EQ(gEpisodeCount, 1);
             // The areas of the levels the set puts in its episode (not the hub's or the hall's), in order.
             std::vector<int32_t> areas;
             // The expected areas come from the list's inEpisode marks. With the levels as they
             // stand these are 0, 1, 2, 3, 6 and 7: the hub (4), the hall (5) and the builder's
             // level (8) are left out, and the numbers are not closed up.
             for (int32_t i = 0; i < int32_t(std::size(kSampleLevels)); ++i)
                 if (kSampleLevels[i].inEpisode)
                     areas.push_back(i);
             EXPECT_FALSE(kSampleLevels[sample::SampleData_LevelIndex("hub")].inEpisode);
             ASSERT_EQ(gEpisodes[0].areaCount, int32_t(areas.size()));
             for (size_t i = 0; i < areas.size(); ++i)
                 EXPECT_EQ(gEpisodes[0].areas[i], areas[i]);
         }},
        {"chars\\chars.txt",
         [&] {
             // The loader moves a local copy of the cursor, and the copy is stored back
             // afterwards. Without storing it back the next loader would write over the list just
             // read.
             uint8_t* at = *PermBuffer_Cursor();
             int32_t count = 0;
             CharListEntry* list = CharList_Load("chars\\chars.txt", &at, permEnd, 700, &count, 0, nullptr);
             *PermBuffer_Cursor() = at;
             ASSERT_NE(list, nullptr);
             // The position in this list matters as well as the name, so a character put in the
             // middle shifts those behind it and the checks below have to move with it.
             ASSERT_EQ(count, 7);
             EXPECT_STREQ(list[0].name, "walker");
             EXPECT_STREQ(list[1].name, "prowler");
             EXPECT_STREQ(list[2].name, "cart");
             EXPECT_STREQ(list[3].name, "caster");
             EXPECT_STREQ(list[4].name, "kubo_props");
             EXPECT_STREQ(list[5].name, "kubo_bricks");
             EXPECT_STREQ(list[6].name, "kubo_plates");
         }},
        {"chars\\pivots.txt",
         [&] {
             uint8_t* at = *PermBuffer_Cursor();
             EXPECT_EQ(CharPivots_Load("chars\\pivots.txt", &at, permEnd), 0);
             *PermBuffer_Cursor() = at;
         }},
        {"chars\\animindexes.txt",
         [&] {
             uint8_t* at = *PermBuffer_Cursor();
             EXPECT_EQ(AnimIndex_Load("chars\\animindexes.txt", &at, permEnd), 0);
             *PermBuffer_Cursor() = at;
             // The sample's file is there but lists no indexes, so the table must come out empty.
             EXPECT_EQ(gAnimIndexCount, 0);
         }},
        {"cut\\cutscenes.txt",
         [&] {
             CutsceneDefs_Load("cut\\cutscenes.txt", "cut\\gizcutscenes.txt", PermBuffer_Cursor(), permEnd);
             ASSERT_EQ(gCutsceneDefCount, 1) << "the courtyard's opening";
             const CutsceneDef& d = gCutsceneDefs[0];
             EXPECT_STREQ(d.name, sample::kCourtyardCutsceneName);
             EXPECT_STREQ(d.dir, "courtyard");
             // The text names the level by its folder and the loaded definition holds its number
             // in the level table, which is 2 for the courtyard.
             EXPECT_EQ(d.level, sample::SampleData_LevelIndex("courtyard"));
             // Compared as a whole, so a flag too many fails just as a missing one does.
             EXPECT_EQ(d.flags, kCutsceneDefLevelIntro | kCutsceneDefPlayOnce);
         }},
        {sample::kCourtyardCutscenePath,
         [] {
             CutSceneData* d = CutScene_LoadData(sample::kCourtyardCutscenePath, nullptr, nullptr, 1);
             ASSERT_NE(d, nullptr);
             ASSERT_EQ(d->cameraCount, 1);
             ASSERT_EQ(d->actorCount, 1);
             EXPECT_STREQ(d->actors[0].name, sample::kCutsceneActorName);
             // The last frame is counted too: the length is the last frame's number plus one.
             EXPECT_FLOAT_EQ(CutsceneScene_FrameCount(d), sample::kCutsceneLastFrame + 1.0f);
             // Halfway the camera and the walker are halfway along their tracks.
             const float half = (sample::kCutsceneFirstFrame + sample::kCutsceneLastFrame) / 2.0f;
             SceneAnimCameraLens lens{};
             ASSERT_TRUE(SceneObj_SampleCamera(&d->cameras[0], half, &lens));
             float eye[3], target[3], at[3];
             // The expected places come from the same functions that describe the sample's tracks,
             // so a change to a track needs no new numbers here. Halfway lies between keys, so the
             // reader's interpolation is checked and not just the stored values.
             sample::SampleCutscene_CameraAt(half, eye, target);
             sample::SampleCutscene_ActorAt(half, at);
             for (int i = 0; i < 3; ++i) {
                 // Elements 12 to 14 of the 16 are the matrix's translation, so this compares the
                 // camera's place. The actor's root matrix below is read the same way, along x
                 // alone.
                 EXPECT_NEAR(lens.matrix[12 + i], eye[i], 1e-4f);
                 EXPECT_NEAR(lens.target[i], target[i], 1e-4f);
             }
             SceneObjActorValues v;
             SceneObj_SampleActor(&d->actors[0], half, &v);
             EXPECT_NEAR(v.root[12], at[0], 1e-4f);
             EXPECT_EQ(v.action, sample::kCutsceneActorAction);
             CutScene_ReleaseData(d);
         }},
        {"cut\\clips.txt",
         [&] {
             ClipList_Load("cut\\clips.txt", PermBuffer_Cursor(), permEnd, nullptr);
             EXPECT_EQ(ClipList_Count(), 0);
         }},
        {"stuff\\version.txt",
         [] {
             // The version string is a global array that the load overwrites. It is saved byte for
             // byte and copied back, so the sample's text does not stay for whatever reads it
             // next.
             char saved[sizeof gVersionString];
             std::memcpy(saved, gVersionString, sizeof saved);
             Version_Load("stuff\\version.txt");
             EXPECT_STREQ(gVersionString, "sample 1");
             std::memcpy(gVersionString, saved, sizeof saved);
         }},
        {"audio\\audio.cfg",
         [] {
             char* holder = nullptr;
             // The loader leaves its result in holder, and the row gives that memory back itself.
             // Nothing in the settings is compared: the row asks only for a read without a report.
             AudioCfg_Load(&holder, "audio\\audio.cfg");
             RyMemFree(0, holder);
         }},
        {"chars\\collection.txt", [&] { Collection_Load("chars\\collection.txt", PermBuffer_Cursor(), permEnd); }},
        {"cut\\startcutscene.txt",
         [] {
             StartUpCutscene* cutscene = StartUpCutscene_Create("cut\\startcutscene.txt");
             ASSERT_NE(cutscene, nullptr);
             StartUpCutscene_Free(cutscene);
         }},
        {"stuff\\interactivedisplay\\interactivedisplay.txt",
         [] {
             InteractiveDisplayManager displays;
             displays.InitializePerm("stuff\\interactivedisplay\\interactivedisplay.txt", PermBuffer_Cursor(),
                                     PermBuffer_End());
         }},
        {"stuff\\potions.txt",
         [] {
             // The table that is loaded takes its memory from the fixture's buffer. The old
             // pointer is put back at the end so the global does not point into a buffer that is
             // freed after the test.
             PotionRecord* const saved = gPotionTable;
             ASSERT_TRUE(GizmoInterfaceMixer_InitPotionTable("stuff\\potions.txt", nullptr, PermBuffer_Cursor(),
                                                             PermBuffer_End()));
             ASSERT_NE(gPotionTable, nullptr);
             // Read, not missing: a missing file would give the default record.
             EXPECT_EQ(gPotionTable[0].name[0], '\0');
             gPotionTable = saved;
         }},
        {"chars\\specialmoves.txt",
         [&] { EXPECT_EQ(SpecialMoves_Load("chars\\specialmoves.txt", PermBuffer_Cursor(), permEnd, nullptr), 0); }},
        {"stuff\\ParticleEffectTypes.txt",
         [] {
             // The effect slots are a global array, so it is saved whole and copied back. The
             // sample's file names no effect, and each slot must hold kEffectNone after the load.
             EffectRef saved[kEffectSlots];
             std::memcpy(saved, gEffectSlots, sizeof saved);
             EffectSlots_Load("stuff\\ParticleEffectTypes.txt", 1);
             for (const EffectRef& slot : gEffectSlots) EXPECT_EQ(slot.index, kEffectNone);
             std::memcpy(gEffectSlots, saved, sizeof saved);
         }},
        {"stuff\\SpellShop.txt", [] { SpellShop_LoadFile("SpellShop.txt"); }},
        {"stuff\\gradient_RUV.tex", [] { ExpectTexture("stuff\\gradient", 16, 16); }},
        {"stuff\\rope_RUV.tex", [] { ExpectTexture("stuff\\rope", 4, 16); }},
        {"stuff\\Vehicles\\DamageClasses.txt",
         [] {
             // Only the cart's class is saved and put back. The load reports one class read, and
             // the cart's is the one it fills.
             const DamageClass saved = gDamageClasses[sample::kYardCartDamageClass];
             // The count tells a file that was read from one that was not found, which the class's
             // fields alone would not show if they already held these values.
             EXPECT_EQ(DamageClasses_LoadFile("Stuff\\Vehicles\\DamageClasses.txt"), 1u) << "read, not missing";
             const DamageClass& cart = gDamageClasses[sample::kYardCartDamageClass];
             EXPECT_TRUE(cart.flags & DAMAGECLASS_IMPACT_TERRAIN);
             EXPECT_FLOAT_EQ(cart.minImpactTerrain, 1.0f);
             EXPECT_EQ(cart.hitPointDamage, 1);
             gDamageClasses[sample::kYardCartDamageClass] = saved;
         }},
        {"stuff\\Vehicles\\Setups\\cart.txt",
         [] {
             // The table is local and cleared before use. The setup that is returned belongs to
             // it, so its fields are compared before FreeAll.
             VehicleSetupTable table{};
             VehicleSetupTable_Clear(&table);
             const VehicleSetup* s = VehicleSetup_Load(&table, sample::kYardCartType, 1);
             ASSERT_NE(s, nullptr);
             EXPECT_EQ(s->type, uint32_t(VEHICLE_CAR));
             EXPECT_STREQ(s->kineObject, sample::kYardCartBody);
             EXPECT_EQ(s->handling.wheelCount, 4u);
             EXPECT_FLOAT_EQ(s->handling.maxVelocity, sample::kYardCartTopSpeed);
             EXPECT_EQ(s->damageClass, uint32_t(sample::kYardCartDamageClass));
             EXPECT_STREQ(s->wheelModels[0].name, sample::kYardCartWheel);
             VehicleSetupTable_FreeAll(&table);
         }},
        {"stuff\\Vehicles\\KineVehicles.kne",
         [] {
             KineSceneFile* f = KineSceneFileLoad("Stuff\\Vehicles\\KineVehicles");
             ASSERT_NE(f, nullptr);
             ASSERT_EQ(f->entities.count, 1);
             const KineEntityDesc& e = f->entities.items[0];
             // The name index comes from the file, so it is checked against the name table before
             // it is used. The other physics rows do the same for each body.
             ASSERT_TRUE(f->names.InRange(e.nameIndex));
             EXPECT_STREQ(f->names.items[e.nameIndex], sample::kYardCartBody);
             EXPECT_EQ(e.motion, 1) << "a dynamic body";
             KineSceneFileDestroy(f);
         }},
        {"stuff\\game.txt", [] { GameConfig_Load("stuff\\game.txt", PermBuffer_Cursor(), PermBuffer_End(), 48); }},
        {"stuff\\BoltTypes.txt",
         [] {
             BoltTypeTable table;
             BoltTypes_Load("BoltTypes.txt", &table, PermBuffer_Cursor(), PermBuffer_End());
             // The file lists no bolt of its own, so the count is 0, or 1 if the loader adds its
             // default.
             EXPECT_LE(table.count, 1); // at most the default record
         }},
        {"stuff\\SecurityDoorTypes.txt",
         [] { SecurityDoorSys_Init("SecurityDoorTypes.txt", PermBuffer_Cursor(), PermBuffer_End()); }},
        {"levels\\door_networks.txt",
         [] {
             DoorSystem doors;
             DoorSystem_InitializePerm(&doors, "levels\\door_networks.txt");
             EXPECT_TRUE(doors.networks.empty());
         }},
        {"gui\\font\\font_RUV.ft2",
         [&] { EXPECT_NE(RyQFntLoadFile("gui\\font\\font", PermBuffer_Cursor(), permEnd), nullptr); }},
        {"stuff\\text\\buttons_PC_RUV.ft2",
         [&] { EXPECT_NE(RyQFntLoadFile("stuff\\text\\buttons_PC", PermBuffer_Cursor(), permEnd), nullptr); }},
        {"framework-data\\gui\\Font\\buttons_PC_RUV.ft2",
         [&] { EXPECT_NE(RyQFntLoadFile("framework-data\\gui\\Font\\buttons_PC", PermBuffer_Cursor(), permEnd), nullptr); }},
        {"Fonts\\PSButtons_RUV.ft2",
         [&] { EXPECT_NE(RyQFntLoadFile("Fonts\\PSButtons", PermBuffer_Cursor(), permEnd), nullptr); }},
        {"framework-data\\GUI\\GameFramework.gix", [] { ExpectGUIFile("framework-data\\GUI\\GameFramework.gix"); }},
        {"framework-data\\GUI\\APIMenu.gix", [] { ExpectGUIFile("framework-data\\GUI\\APIMenu.gix"); }},
        {"gui\\boot.gix", [] { ExpectGUIFile("gui\\boot.gix"); }},
        {"gui\\legal.gix", [] { ExpectGUIFile("gui\\legal.gix"); }},
        {"stuff\\text\\text.csv",
         [] {
             // The framework's table as the GUI's start-up loads it: the
             // slot title's format and the save notice in English words.
             RyStringBankSetCurrent(3);
             // Loaded into bank 3, which was made current just before. The lookups that follow
             // search the current bank, so the switch back to bank 0 has to wait until they are
             // done.
             EXPECT_GT(RyStringBankLoad("stuff\\text\\text.csv", "LABEL", "ENGLISH"), 50);
             EXPECT_STREQ(RyStringBankFind("SAVE_GAME_SLOT_NUM"), "Slot %d");
             EXPECT_STREQ(RyStringBankFind("PC_GAMESAVING"), "Saving...");
             EXPECT_STREQ(RyStringBankFind("GEN_SAVEGAME"), "Save Game");
             // The prompt the level's second character brings on, in words, not its key.
             EXPECT_STREQ(RyStringBankFind("PROMPT_01"), "Tag to play the other character");
             // Each area's name, which the hub's door panels show.
             EXPECT_STREQ(RyStringBankFind("AREA_COURTYARD"), "Courtyard");
             EXPECT_STREQ(RyStringBankFind("AREA_HALL"), "Hall");
             // Comes while bank 3 is still current, so it acts on that bank. After the switch in
             // the next line it would act on bank 0 instead.
             RyStringBankLoad("none", "LABEL", "ENGLISH");
             RyStringBankSetCurrent(0);
         }},
        {"scripts\\script.txt",
         [] {
             // A copy of the list's head and not a reference, so it keeps the state from before
             // the load. The sample's global script list is empty, and so the first entry must be
             // the same afterwards.
             const AIScriptList before = gAIGlobalScripts;
             AIScripts_LoadGlobal("scripts", nullptr);
             EXPECT_EQ(gAIGlobalScripts.first, before.first);
         }},
        {"stuff\\things.gsc",
         [&] {
             RyGScene* s = LoadScene("stuff\\things.gsc");
             ASSERT_NE(s, nullptr);
             // The silver and the gold coin's four variants, the models the
             // levels' coins draw, the heart the HUD draws, the character
             // token's model and the spell bolt's.
             EXPECT_EQ(RySceneGetSpecialCount(s), 11);
             for (const char* name : {"silver_coin1", "silver_coin2", "silver_coin3", "silver_coin4", "gold_coin1",
                                      "gold_coin2", "gold_coin3", "gold_coin4", "heart", "spellPickup_BASE",
                                      sample::kSpellBoltModel}) {
                 // A fresh handle for each name, so a failed search cannot pass on the handle the
                 // one before it found.
                 RyHSpecial found{};
                 EXPECT_TRUE(RySpecialFind(s, &found, name) && RySpecialIsValid(&found)) << name;
             }
             // Its own box in the first level, the coin's in the second, the heart's in the third, the
             // token's in the fourth, the bolt's in the fifth.
             ASSERT_NE(s->meshes, nullptr);
             // One mesh a level for five levels, although there are eleven specials: the eight
             // coin variants share the coin's mesh.
             EXPECT_EQ(s->meshes->count, 5u);
             ASSERT_NE(s->displayRecord, nullptr);
             ASSERT_GE(s->displayRecord->levelCount, 5u);
             for (uint32_t level = 0; level < 5; ++level)
                 EXPECT_EQ(uint32_t(s->displayRecord->levels[level].secondCount), 1u) << level;
         }},
        {"stuff\\icons\\walker_icon.gsc",
         [&] {
             RyGScene* s = LoadScene("stuff\\icons\\walker_icon.gsc");
             ASSERT_NE(s, nullptr);
             RyHSpecial icon{};
             EXPECT_TRUE(RySpecialFind(s, &icon, sample::kSampleWalkerIcon) && RySpecialIsValid(&icon));
         }},
        {"stuff\\save_icon.gsc", [&] { EXPECT_NE(LoadScene("stuff\\save_icon.gsc"), nullptr); }},
        {"levels\\sample\\sample.gsc",
         [&] {
             RyGScene* s = LoadScene("levels\\sample\\sample.gsc");
             ASSERT_NE(s, nullptr);
             // The level's named point and the platform's five pieces, found as the level finds them.
             LevelRecord level;
             // Only the level and its scene are filled in. That is enough for finding a named
             // position, so no level has to be loaded; both records must live as long as world is
             // in use.
             WorldInfo world;
             world.level = &level;
             world.levelScene = s;
             RyHSpecial start{};
             ASSERT_EQ(Level_FindNamedPosition(nullptr, &world, &start, "start", 0), 1);
             const float* p = RySpecialGetPos(&start);
             EXPECT_EQ(p[0], 0.0f);
             EXPECT_EQ(p[2], -6.0f);
             // The floor and the two boxes; the specials draw nothing.
             ExpectDrawable(s, 3);
             // A special draws through a level of its own. Its item count of 0 means that the
             // named point is found but adds nothing to the picture.
             EXPECT_EQ(static_cast<const RySceneLevel*>(s->displayRecord->specials[0].levelPtr)->secondCount, 0);
             for (const PlatformPiece& piece : kPlatformPieceTable) {
                 RyHSpecial h{};
                 EXPECT_EQ(Level_FindNamedPosition(nullptr, &world, &h, piece.modelName, 0), 1) << piece.modelName;
             }
         }},
        {"levels\\sample\\sample.kne",
         [] {
             // Under the level scene's name, as the level's physics manager asks for it.
             KineSceneFile* f = KineSceneFileLoad("levels\\sample\\sample.gsc");
             ASSERT_NE(f, nullptr);
             // Body i and shape i belong together in the sample file, and each shape's entity
             // field says so. The counts are checked first, because the loop below indexes both
             // lists up to 4.
             ASSERT_EQ(f->entities.count, 4);
             ASSERT_EQ(f->geoms.count, 4);
             // The floor and the boxes are fixed; the platform's top, named as the
             // scene's top model, is keyframed: the platform moves it.
             const struct {
                 const char* name;
                 int motion;
             } bodies[] = {{"floor", 0}, {"box_a", 0}, {"box_b", 0}, {"boo_platformtop", 2}};
             for (int i = 0; i < 4; ++i) {
                 const KineEntityDesc& e = f->entities.items[i];
                 ASSERT_TRUE(f->names.InRange(e.nameIndex));
                 EXPECT_STREQ(f->names.items[e.nameIndex], bodies[i].name);
                 // The numbers used in the sample's files are 0 for a fixed body, 1 for a dynamic
                 // one and 2 for a keyframed one. A platform's top marked 0 could be stood on but
                 // would not be moved.
                 EXPECT_EQ(e.motion, bodies[i].motion) << bodies[i].name;
                 EXPECT_EQ(f->geoms.items[i].shapeKind, SHAPE_BOX);
                 EXPECT_EQ(f->geoms.items[i].entity, i);
             }
             // The top's upper face is its origin: its box hangs below it, through the geometry's own matrix.
             const KineGeomDesc& top = f->geoms.items[3];
             ASSERT_TRUE(f->matrices.InRange(top.matrixIndex));
             // The size is half the box's height, and the matrix holds the box's centre relative
             // to the body. Centre plus half height must be 0: a half height of 0.25 needs the
             // centre at -0.25.
             EXPECT_FLOAT_EQ(f->matrices.items[top.matrixIndex].row[3].y + top.size[1], 0.0f);
             // A box of no height with its centre at 0 would pass the check before this one, so
             // the height is checked by itself.
             EXPECT_GT(top.size[1], 0.0f);
             // Two matrices are in play: the shape's own, checked above, places the box within the
             // body, and this one places the body in the level.
             const KineMatrix& at = f->matrices.items[f->entities.items[3].matrixIndex];
             EXPECT_EQ(at.row[3].x, 5.0f) << "where the platform stands";
             EXPECT_EQ(at.row[3].y, 0.0f);
             // The floor's top is the drawn floor's height, 0, over its whole area.
             const KineMatrix& m = f->matrices.items[f->entities.items[0].matrixIndex];
             EXPECT_EQ(m.row[3].y + f->geoms.items[0].size[1], 0.0f);
             // The sizes are half extents, so 10 along x and z covers -10 to 10, the same span as
             // the drawn floor.
             EXPECT_EQ(f->geoms.items[0].size[0], 10.0f);
             EXPECT_EQ(f->geoms.items[0].size[2], 10.0f);
             KineSceneFileDestroy(f);
         }},
        {sample::kWalkerProject,
         [] {
             CharacterRead c;
             EXPECT_EQ(c.projects, kPermProjectsMax);
             char paths[kPermProjectsMax][kPermProjectPathBytes];
             // The call in the loop's condition fills the paths before the first pass reads them,
             // and fills them again on each later pass. They are the same eight paths that
             // CharacterRead loaded.
             for (int32_t i = 0; i < PermData_ProjectPaths(1, sample::kCharacterFolder, paths); ++i) {
                 SCOPED_TRACE(paths[i]);
                 CharSysProjectFile* file = CharacterRead::Project(paths[i]);
                 ASSERT_NE(file, nullptr);
                 CharSysProject* project = CharSysProjectFile_FindProject(file, c.perm);
                 ASSERT_NE(project, nullptr);
                 const bool walker = std::strcmp(paths[i], sample::kWalkerProject) == 0;
                 // The walker's project lists the files of all the sample's characters; the other
                 // projects are there only because the game loads them and must be empty. A new
                 // character raises this 7 and the one below together.
                 ASSERT_EQ(project->definitionFiles.size(), walker ? 7u : 0u);
                 ASSERT_EQ(project->animSetFiles.size(), walker ? 7u : 0u);
                 if (walker) {
                     // Entry n of the definitions and entry n of the animation sets belong to the
                     // same character, so a file added to one list in another place than in the
                     // other shows up in these pairs.
                     EXPECT_STREQ(project->definitionFiles[0]->fullPath, sample::kWalkerDefinition);
                     EXPECT_STREQ(project->animSetFiles[0]->fullPath, sample::kWalkerAnimSet);
                     EXPECT_STREQ(project->definitionFiles[1]->fullPath, sample::kProwlerDefinition);
                     EXPECT_STREQ(project->animSetFiles[1]->fullPath, sample::kProwlerAnimSet);
                     EXPECT_STREQ(project->definitionFiles[2]->fullPath, sample::kCasterDefinition);
                     EXPECT_STREQ(project->animSetFiles[2]->fullPath, sample::kCasterAnimSet);
                     EXPECT_STREQ(project->definitionFiles[4]->fullPath, sample::kBuilderCharDefinition);
                     EXPECT_STREQ(project->animSetFiles[4]->fullPath, sample::kBuilderCharAnimSet);
                     EXPECT_STREQ(project->definitionFiles[5]->fullPath, sample::kBuilderPropsDefinition);
                     EXPECT_STREQ(project->animSetFiles[5]->fullPath, sample::kBuilderPropsAnimSet);
                     EXPECT_STREQ(project->definitionFiles[6]->fullPath, sample::kBuilderPlatesDefinition);
                     EXPECT_STREQ(project->animSetFiles[6]->fullPath, sample::kBuilderPlatesAnimSet);
                 }
             }
         }},
        {sample::kWalkerDefinition,
         [] {
             CharacterRead c;
             ASSERT_NE(c.definition, nullptr);
             EXPECT_STREQ(c.definition->modelFile, sample::kWalkerModel);
             ASSERT_NE(c.definition->animSets.first, nullptr);
             // Compares the file objects and not their names: the reference must have been bound
             // to the one loaded set file, not to a second copy of it.
             EXPECT_EQ(c.definition->animSets.first->animSetFile, EditorFile_FindByPath(sample::kWalkerAnimSet))
                 << "the reference named \"walker\" bound to the set file";
         }},
        {sample::kWalkerAnimSet,
         [] {
             CharacterRead c;
             ASSERT_NE(c.set, nullptr);
             EXPECT_EQ(c.set->compressionMode, 0);
             // The set's entries are a linked list and the expected ones an array. With the counts
             // equal the two can be walked side by side, and the null check in the loop covers a
             // list that is shorter than its count.
             ASSERT_EQ(c.set->entries.count, int32_t(std::size(sample::kWalkerAnimations)));
             const CharAnimEntry* e = c.set->entries.first;
             for (const sample::SampleAnimation& a : sample::kWalkerAnimations) {
                 ASSERT_NE(e, nullptr);
                 EXPECT_STREQ(e->animFile, a.name);
                 EXPECT_EQ(e->exitFrame, 29);
                 e = e->next;
             }
         }},
        {"chars\\walker\\walker_ruv.ghg",
         [] {
             CharacterRead c;
             ASSERT_NE(c.definition, nullptr);
             auto* model = CharacterRead::Res<CharacterResource>(c.definition->model);
             ASSERT_NE(model, nullptr);
             // The resource is named after the path the model was asked for, which is the
             // definition's model file put through SampleCharacter_ModelPath. Loading is a
             // separate matter, checked next by the scene pointer.
             EXPECT_STREQ(model->GetName(), sample::SampleCharacter_ModelPath().c_str());
             ASSERT_NE(model->character, nullptr) << "the model scene loaded";
             const auto* scene = static_cast<const RyGScene*>(model->character);
             ExpectDrawable(scene, 1);
         }},
        {sample::kWalkerAnimPack,
         [] {
             CharacterRead c;
             ASSERT_NE(c.set, nullptr);
             for (const CharAnimEntry* e = c.set->entries.first; e; e = e->next) {
                 SCOPED_TRACE(e->animFile);
                 auto* animation = CharacterRead::Res<AnimResource>(e->animation);
                 ASSERT_NE(animation, nullptr);
                 // The pack's path is compared as well as the data, so an animation that came from
                 // somewhere else than the set's own pack does not pass.
                 EXPECT_STREQ(animation->subPakPath, sample::kWalkerAnimPack);
                 EXPECT_NE(animation->animation, nullptr) << "read from the set's pack";
             }
         }},
        {sample::kProwlerDefinition,
         [] {
             CharacterRead c(sample::kProwlerDefinition);
             ASSERT_NE(c.definition, nullptr);
             EXPECT_STREQ(c.definition->modelFile, sample::kProwlerModel);
             ASSERT_NE(c.definition->animSets.first, nullptr);
             EXPECT_EQ(c.definition->animSets.first->animSetFile, EditorFile_FindByPath(sample::kProwlerAnimSet));
         }},
        {sample::kProwlerAnimSet,
         [] {
             // Each entry names a row of the game's animation-name table and
             // its animation, read from the prowler's own pack.
             AnimationNames_Install();
             CharacterRead c(sample::kProwlerDefinition);
             ASSERT_NE(c.set, nullptr);
             ASSERT_EQ(c.set->entries.count, int32_t(std::size(sample::kProwlerAnimations)));
             const CharAnimEntry* e = c.set->entries.first;
             for (const sample::SampleAnimation& a : sample::kProwlerAnimations) {
                 ASSERT_NE(e, nullptr);
                 SCOPED_TRACE(a.name);
                 EXPECT_STREQ(e->animFile, a.name);
                 // The action is found in the table installed at the top of this row. A name the
                 // table does not know gives a negative number, and the character would then have
                 // no such action to play.
                 EXPECT_GE(CharAnim_FindActionByName(a.action), 0) << a.action;
                 e = e->next;
             }
         }},
        {"chars\\prowler\\prowler_ruv.ghg",
         [] {
             CharacterRead c(sample::kProwlerDefinition);
             ASSERT_NE(c.definition, nullptr);
             auto* model = CharacterRead::Res<CharacterResource>(c.definition->model);
             ASSERT_NE(model, nullptr);
             EXPECT_STREQ(model->GetName(), sample::SampleCharacter_ModelPath(sample::kProwlerModel).c_str());
             ASSERT_NE(model->character, nullptr);
             ExpectDrawable(static_cast<const RyGScene*>(model->character), 1);
         }},
        {sample::kProwlerAnimPack,
         [] {
             CharacterRead c(sample::kProwlerDefinition);
             ASSERT_NE(c.set, nullptr);
             for (const CharAnimEntry* e = c.set->entries.first; e; e = e->next) {
                 SCOPED_TRACE(e->animFile);
                 auto* animation = CharacterRead::Res<AnimResource>(e->animation);
                 ASSERT_NE(animation, nullptr);
                 EXPECT_STREQ(animation->subPakPath, sample::kProwlerAnimPack);
                 EXPECT_NE(animation->animation, nullptr);
             }
         }},
        {"levels\\arena\\arena.gsc",
         [&] {
             RyGScene* s = LoadScene("levels\\arena\\arena.gsc");
             ASSERT_NE(s, nullptr);
             LevelRecord level;
             WorldInfo world;
             world.level = &level;
             world.levelScene = s;
             RyHSpecial start{};
             ASSERT_EQ(Level_FindNamedPosition(nullptr, &world, &start, "start", 0), 1);
             EXPECT_EQ(RySpecialGetPos(&start)[2], sample::kArenaStart[2]);
             RyHSpecial post{};
             ASSERT_EQ(Level_FindNamedPosition(nullptr, &world, &post, "prowler", 0), 1);
             EXPECT_EQ(RySpecialGetPos(&post)[0], sample::kArenaProwler[0]);
             // The floor, the wall and the step.
             ExpectDrawable(s, 3);
             const RySceneSpline* patrol = RySceneFindSpline(s, sample::kArenaPatrolName);
             // The patrol is looked up by name, as a script would refer to it, and must hold as
             // many points as the sample's list. The cast matches the type of the stored count.
             ASSERT_NE(patrol, nullptr);
             EXPECT_EQ(patrol->pointCount, int16_t(std::size(sample::kArenaPatrol)));
         }},
        {"levels\\yard\\yard.gsc",
         [&] {
             RyGScene* s = LoadScene("levels\\yard\\yard.gsc");
             ASSERT_NE(s, nullptr);
             LevelRecord level;
             WorldInfo world;
             world.level = &level;
             world.levelScene = s;
             RyHSpecial start{};
             ASSERT_EQ(Level_FindNamedPosition(nullptr, &world, &start, "start", 0), 1);
             EXPECT_EQ(RySpecialGetPos(&start)[2], sample::kYardStart[2]);
             // The floor and the wall.
             ExpectDrawable(s, 2);
             // The camera's track in two zones: each its line and its two edges, of three points.
             for (const char* name :
                  {"sock_cam_00", "sock_a_00", "sock_b_00", "sock_cam_01", "sock_a_01", "sock_b_01"}) {
                 const RySceneSpline* track = RySceneFindSpline(s, name);
                 ASSERT_NE(track, nullptr) << name;
                 // The camera's line and its two edges need the same number of points, since they
                 // describe the same stretch of track. A point added to one has to be added to all
                 // three.
                 EXPECT_EQ(track->pointCount, 3) << name;
             }
         }},
        {"stuff\\Vehicles\\Vehicles2.gsc",
         [&] {
             RyGScene* s = LoadScene("stuff\\Vehicles\\Vehicles2.gsc");
             ASSERT_NE(s, nullptr);
             RyHSpecial wheel{};
             // The vehicle setup refers to its wheel by name only, so this scene and the setup
             // file have to agree on it. The setup row above checks the same constant from the
             // other side.
             EXPECT_NE(RySpecialFind(s, &wheel, sample::kYardCartWheel), 0) << "the setup's wheel part";
             ExpectDrawable(s, 1);
         }},
        {sample::kYardPhysicsPath,
         [] {
             KineSceneFile* f = KineSceneFileLoad("levels\\yard\\yard.gsc");
             ASSERT_NE(f, nullptr);
             ASSERT_EQ(f->entities.count, 2);
             const char* const names[] = {"floor", "wall"};
             for (int i = 0; i < 2; ++i) {
                 const KineEntityDesc& e = f->entities.items[i];
                 ASSERT_TRUE(f->names.InRange(e.nameIndex));
                 EXPECT_STREQ(f->names.items[e.nameIndex], names[i]);
                 EXPECT_EQ(e.motion, 0) << names[i];
             }
             KineSceneFileDestroy(f);
         }},
        {sample::kArenaPhysicsPath,
         [] {
             KineSceneFile* f = KineSceneFileLoad("levels\\arena\\arena.gsc");
             ASSERT_NE(f, nullptr);
             ASSERT_EQ(f->entities.count, 3);
             const char* const names[] = {"floor", "wall", "step"};
             for (int i = 0; i < 3; ++i) {
                 const KineEntityDesc& e = f->entities.items[i];
                 ASSERT_TRUE(f->names.InRange(e.nameIndex));
                 EXPECT_STREQ(f->names.items[e.nameIndex], names[i]);
                 EXPECT_EQ(e.motion, 0) << names[i];
             }
             // The step is taller than a step up: reaching its top takes a jump.
             const KineMatrix& step = f->matrices.items[f->entities.items[2].matrixIndex];
             // The body's height plus half the box's height gives the top of the step, here 0.6.
             // Changing either one in the arena changes whether the walker can simply walk up.
             EXPECT_FLOAT_EQ(step.row[3].y + f->geoms.items[2].size[1], 0.6f);
             KineSceneFileDestroy(f);
         }},
        {sample::kArenaScriptPath,
         [] {
             // The level's scripts as the level load reads them: its "ai"
             // folder's list and the prowler's script, every state's goto
             // resolved and every action a command of the game's tables.
             AIGame_RegisterTables();
             // The command tables must be registered before this, because the scripts' conditions
             // and actions are matched to entries of those tables. Without them the entry pointers
             // checked below would be null.
             AILevelData* data = AILevelData_LoadForLevel(nullptr, "arena", "arena", "ai", nullptr, nullptr);
             ASSERT_NE(data, nullptr);
             ASSERT_NE(data->scripts.first, nullptr);
             AIScript* script = data->scripts.first;
             EXPECT_STREQ(script->name, "prowler");
             ASSERT_NE(script->next, nullptr);
             EXPECT_STREQ(script->next->name, sample::kArenaCasterScript);
             // The list holds the two scripts in the order of the level's script list and ends
             // there.
             EXPECT_EQ(script->next->next, nullptr);
             // The binding comes before the walk through the states, which looks at the pointers
             // and not at the names written in the script.
             AIScript_BindAll(data);
             std::vector<std::string> states;
             for (AIScriptState* st = script->body.states.first; st; st = st->next) {
                 states.push_back(st->name);
                 for (AIScriptCondition* c = st->conditions.first; c; c = c->next) {
                     EXPECT_NE(c->entry, nullptr) << st->name;
                     // A state that is misspelt in the script leaves gotoState null. The message
                     // then names both ends; gotoTarget itself can be null, so an empty text takes
                     // its place.
                     EXPECT_NE(c->gotoState, nullptr) << st->name << " goes to " << (c->gotoTarget ? c->gotoTarget : "");
                 }
                 for (AIScriptLine* a = st->actions.first; a; a = a->next)
                     EXPECT_NE(a->entry, nullptr) << st->name;
                 EXPECT_NE(st->actions.first, nullptr) << st->name;
             }
             EXPECT_EQ(states, (std::vector<std::string>{"Base", "Chase", "Attack"}));
             // The caster's: stand, then cast, each action a command of the tables.
             states.clear();
             // The caster's states are gathered in the same vector, which is emptied first.
             // Otherwise the prowler's three names would stand in front of them.
             for (AIScriptState* st = script->next->body.states.first; st; st = st->next) {
                 states.push_back(st->name);
                 for (AIScriptLine* a = st->actions.first; a; a = a->next)
                     EXPECT_NE(a->entry, nullptr) << st->name;
             }
             EXPECT_EQ(states, (std::vector<std::string>{"Base", "Cast"}));
             AILevelData_Free(data);
         }},
        {"levels\\sample\\sample.giz",
         [] {
             sample::SampleGizmos gizmos;
             // The base name goes in without an ending, and the gizmo file beside it is read. The
             // row gives the gizmos a small world of their own, so nothing of a running level is
             // needed.
             ASSERT_TRUE(LoadGizmoSys(gizmos.System(), gizmos.World(), "levels\\sample\\sample"));
             ASSERT_EQ(gizmos.Doors()->gizmos.count, 1u);
             auto* door = dynamic_cast<GizmoDoor*>(gizmos.Doors()->gizmos.First());
             ASSERT_NE(door, nullptr);
             EXPECT_STREQ(door->name, "door_a");
             EXPECT_EQ(door->doorFlags, 0x20);
             // A door holds its target as a number in the level table. 0 is the first entry of
             // kSampleLevels, so this door leads to the sample level itself.
             EXPECT_EQ(door->level, 0);
             ASSERT_EQ(door->entryCount, 1);
             EXPECT_EQ(door->entries[0].position[0], 5.0f);
             EXPECT_EQ(door->entries[0].position[2], -3.0f);
             ASSERT_EQ(gizmos.Platforms()->gizmos.count, 1u);
             auto* platform = dynamic_cast<GizmoPlatform*>(gizmos.Platforms()->gizmos.First());
             ASSERT_NE(platform, nullptr);
             EXPECT_STREQ(platform->name, "platform_a");
             EXPECT_EQ(platform->height, 4);
             ASSERT_EQ(gizmos.Pickups()->gizmos.count, 1u);
             auto* coin = dynamic_cast<GizmoPickup*>(gizmos.Pickups()->gizmos.First());
             ASSERT_NE(coin, nullptr);
             EXPECT_STREQ(coin->name, "coin_a");
             EXPECT_EQ(coin->kindCode, 's');
             EXPECT_EQ(coin->position[0], -2.0f);
         }},
        {"levels\\sample\\sample.led",
         [] {
             LevelEditorDataSource source;
             LevelEditorFiles_LoadPerClass("levels\\sample\\sample.led", &source);
             ASSERT_FALSE(source.layers.empty());
             ASSERT_NE(source.layers[0].address, nullptr);
             // The loaded layer is a block of memory, and the reader wants a file handle, so the
             // block is opened as a file. The handle reads from the layer's own memory, which must
             // not be freed before the handle is closed.
             const uint32_t handle =
                 RyFileMemOpen(const_cast<void*>(source.layers[0].address), source.layers[0].size, 0);
             ASSERT_NE(handle, 0u);
             {
                 // The inner block ends the stream's life before the handle it reads from is
                 // closed. The layers are freed last of all, so the order is stream, handle,
                 // memory.
                 EdFileInputStream stream(handle);
                 EXPECT_EQ(stream.version, ED_STREAM_VERSION);
                 LevelEditorData_ReadSections(&gLevelEditor, &stream, nullptr, nullptr, 256, 0);
                 // The section reader returns nothing that is used here, so the stream's own
                 // failure mark is what tells whether the data ran out or did not fit.
                 EXPECT_FALSE(stream.Failed());
             }
             RyFileClose(handle);
             LevelEditorFiles_Free(&source);
         }},
        {"levels\\cellar\\cellar.gsc",
         [&] {
             RyGScene* s = LoadScene("levels\\cellar\\cellar.gsc");
             ASSERT_NE(s, nullptr);
             LevelRecord level;
             WorldInfo world;
             world.level = &level;
             world.levelScene = s;
             RyHSpecial start{};
             ASSERT_EQ(Level_FindNamedPosition(nullptr, &world, &start, "start", 0), 1);
             EXPECT_EQ(RySpecialGetPos(&start)[2], sample::kCellarStart[2]);
             // The floor and the crate, and the camera sock's centre and sides.
             ExpectDrawable(s, 2);
             for (const char* track : {"sock_cam_00", "sock_a_00", "sock_b_00"}) {
                 const RySceneSpline* spline = RySceneFindSpline(s, track);
                 ASSERT_NE(spline, nullptr) << track;
                 EXPECT_EQ(spline->pointCount, 3) << track;
             }
         }},
        {sample::kCellarPhysicsPath,
         [] {
             KineSceneFile* f = KineSceneFileLoad("levels\\cellar\\cellar.gsc");
             ASSERT_NE(f, nullptr);
             ASSERT_EQ(f->entities.count, 2);
             const char* const names[] = {"floor", "crate"};
             for (int i = 0; i < 2; ++i) {
                 const KineEntityDesc& e = f->entities.items[i];
                 ASSERT_TRUE(f->names.InRange(e.nameIndex));
                 EXPECT_STREQ(f->names.items[e.nameIndex], names[i]);
                 EXPECT_EQ(e.motion, 0) << names[i];
             }
             KineSceneFileDestroy(f);
         }},
        {sample::kCellarLightingPath,
         [] {
             LevelEditorDataSource source;
             LevelEditorFiles_LoadPerClass(sample::kCellarLightingPath, &source);
             ASSERT_FALSE(source.layers.empty());
             ASSERT_NE(source.layers[0].address, nullptr);
             const uint32_t handle =
                 RyFileMemOpen(const_cast<void*>(source.layers[0].address), source.layers[0].size, 0);
             ASSERT_NE(handle, 0u);
             {
                 EdFileInputStream stream(handle);
                 EXPECT_EQ(stream.version, ED_STREAM_VERSION);
                 LevelEditorData_ReadSections(&gLevelEditor, &stream, nullptr, nullptr, 256, 0);
                 EXPECT_FALSE(stream.Failed());
             }
             RyFileClose(handle);
             LevelEditorFiles_Free(&source);
         }},
        {sample::kCellarGizmoPath,
         [] {
             sample::SampleGizmos gizmos;
             ASSERT_TRUE(LoadGizmoSys(gizmos.System(), gizmos.World(), "levels\\cellar\\cellar"));
             EXPECT_EQ(gizmos.Doors()->gizmos.count, 0u);
         }},
        {sample::kCellarFlowPath,
         [] {
             sample::SampleGizmos gizmos;
             // Loaded without reading the gizmo file first, which is enough for a flow that needs
             // no gizmo to be found. The caller owns the flow and deletes it.
             GIZFLOW* flow = GIZFLOW_Load(gizmos.World(), gizmos.System(), sample::kCellarFlowPath, 0, 0, nullptr, 0);
             ASSERT_NE(flow, nullptr);
             delete flow;
         }},
        {sample::kArenaGizmoPath,
         [] {
             sample::SampleGizmos gizmos;
             ASSERT_TRUE(LoadGizmoSys(gizmos.System(), gizmos.World(), "levels\\arena\\arena"));
             EXPECT_EQ(gizmos.Doors()->gizmos.count, 0u);
             // Its corner's stud; its pickups are drawn from across the level.
             auto* pickups = dynamic_cast<GizmoPickupManager*>(gizmos.Pickups());
             // The draw distance is a field of the pickup manager and not of the general one,
             // hence the cast.
             ASSERT_NE(pickups, nullptr);
             ASSERT_EQ(pickups->gizmos.count, 1u);
             const GizmoPickup* stud = Pickups_FindByName(gizmos.World(), sample::kArenaCornerStudName);
             ASSERT_NE(stud, nullptr);
             EXPECT_EQ(stud->kindCode, 's');
             EXPECT_FLOAT_EQ(stud->position[0], sample::kArenaCornerStud[0]);
             EXPECT_FLOAT_EQ(pickups->drawDistance, sample::kArenaPickupDrawDistance);
         }},
        {"levels\\hub\\hub.gsc",
         [&] {
             RyGScene* s = LoadScene("levels\\hub\\hub.gsc");
             ASSERT_NE(s, nullptr);
             LevelRecord level;
             WorldInfo world;
             world.level = &level;
             world.levelScene = s;
             RyHSpecial start{};
             ASSERT_EQ(Level_FindNamedPosition(nullptr, &world, &start, "start", 0), 1);
             EXPECT_EQ(RySpecialGetPos(&start)[2], sample::kHubStart[2]);
             // The yard, a lintel over each door and the shop's counter.
             ExpectDrawable(s, int(2 + std::size(sample::kHubDoors)));
         }},
        {sample::kHubPhysicsPath,
         [] {
             KineSceneFile* f = KineSceneFileLoad("levels\\hub\\hub.gsc");
             ASSERT_NE(f, nullptr);
             // One body for the ground, one for the counter and one for each door's lintel. The
             // drawn scene uses the same sum, so a new door raises both without a change here.
             EXPECT_EQ(f->entities.count, int(2 + std::size(sample::kHubDoors)));
             KineSceneFileDestroy(f);
         }},
        {sample::kHubGizmoPath,
         [] {
             // The doors name their levels, found in the set's level table.
             sample::SampleGizmos gizmos;
             ASSERT_TRUE(LoadGizmoSys(gizmos.System(), gizmos.World(), "levels\\hub\\hub"));
             ASSERT_EQ(gizmos.Doors()->gizmos.count, uint32_t(std::size(sample::kHubDoors)));
             // The doors come out of the list in the order they were written, which is the order
             // of kHubDoors. The count was checked just before, so the index stays inside that
             // array.
             size_t i = 0;
             for (GizmoBase* g = gizmos.Doors()->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g), ++i) {
                 auto* door = dynamic_cast<GizmoDoor*>(g);
                 ASSERT_NE(door, nullptr);
                 const sample::HubDoor& d = sample::kHubDoors[i];
                 EXPECT_STREQ(door->name, d.name);
                 // The door's number is turned back into a folder name through kSampleLevels,
                 // whose order is that of the level table. A level moved within that list is thus
                 // followed without a change here.
                 EXPECT_STREQ(kSampleLevels[door->level].folder, d.level);
                 EXPECT_EQ(door->position[0], d.position[0]);
                 EXPECT_EQ(door->position[2], d.position[2]);
                 // The hub's doors lead out only and have no entry points, unlike the sample
                 // level's door, which has one.
                 EXPECT_EQ(door->entryCount, 0);
             }
             // The shop's character token, named for the character it lets the shop sell, and the silver stud.
             ASSERT_EQ(gizmos.Pickups()->gizmos.count, 2u);
             // The list is read in file order: the token first, the stud behind it. Swapping the
             // two in the file would fail the name checks below.
             GizmoBase* first = gizmos.Pickups()->gizmos.First();
             auto* token = dynamic_cast<GizmoPickup*>(first);
             ASSERT_NE(token, nullptr);
             EXPECT_STREQ(token->name, sample::kHubShopCharacter);
             EXPECT_EQ(token->kindCode, 'd');
             auto* stud = dynamic_cast<GizmoPickup*>(CSListHeader<GizmoBase>::Next(first));
             ASSERT_NE(stud, nullptr);
             EXPECT_STREQ(stud->name, sample::kHubStud);
             EXPECT_EQ(stud->kindCode, 's');
             EXPECT_EQ(stud->position[0], sample::kHubStudAt[0]);
             EXPECT_EQ(stud->position[2], sample::kHubStudAt[2]);
         }},
        {sample::kHallGizmoPath,
         [] {
             sample::SampleGizmos gizmos;
             ASSERT_TRUE(LoadGizmoSys(gizmos.System(), gizmos.World(), "levels\\hall\\hall"));
             ASSERT_EQ(gizmos.Doors()->gizmos.count, 1u);
             auto* exit = dynamic_cast<GizmoDoor*>(gizmos.Doors()->gizmos.First());
             ASSERT_NE(exit, nullptr);
             EXPECT_STREQ(exit->name, sample::kHallExit.name);
             EXPECT_STREQ(kSampleLevels[exit->level].folder, "hub");
             ASSERT_EQ(gizmos.Pickups()->gizmos.count, 1u);
             auto* goal = dynamic_cast<GizmoPickup*>(gizmos.Pickups()->gizmos.First());
             ASSERT_NE(goal, nullptr);
             EXPECT_STREQ(goal->name, sample::kHallGoal);
             EXPECT_EQ(goal->kindCode, 's');
         }},
        {sample::kHallFlowPath,
         [] {
             // The goal's box, then the box that completes the level through the exit door.
             sample::SampleGizmos gizmos;
             ASSERT_TRUE(LoadGizmoSys(gizmos.System(), gizmos.World(), "levels\\hall\\hall"));
             // The gizmos are loaded and the commands registered before the flow is read, because
             // its boxes refer to both by name: the first box to the goal coin, the second to the
             // command that completes the level.
             AIGame_RegisterTables();
             GIZFLOW* flow = GIZFLOW_Load(gizmos.World(), gizmos.System(), sample::kHallFlowPath, 0, 0, nullptr, 0);
             ASSERT_NE(flow, nullptr);
             ASSERT_EQ(flow->boxes.count, 2u);
             FLOWBOX* goal = flow->boxes.First();
             FLOWBOX* done = CSListHeader<FLOWBOX>::Next(goal);
             EXPECT_EQ(goal->kind, kFlowBoxGizmo);
             // The link is checked from both ends: the goal's box has one child and the completing
             // box has one parent. With just two boxes that can only be the same link, so picking
             // up the coin is what leads to completion.
             EXPECT_EQ(goal->children.count, 1u);
             EXPECT_EQ(done->kind, kFlowBoxAction);
             ASSERT_EQ(done->parents.count, 1u);
             auto* action = dynamic_cast<GIZACTION*>(done->payload);
             ASSERT_NE(action, nullptr);
             ASSERT_NE(action->action, nullptr);
             EXPECT_STREQ(action->action->name, "CompleteLevel");
             // The command gets one argument, a text that names the exit door. A renamed door has
             // to be changed in the flow as well, or the command would name a door that is not
             // there.
             ASSERT_EQ(action->argc, 1);
             EXPECT_STREQ(action->argv[0], "door=hall_exit");
             delete flow;
         }},
        {sample::kArenaFlowPath,
         [] {
             sample::SampleGizmos gizmos;
             GIZFLOW* flow = GIZFLOW_Load(gizmos.World(), gizmos.System(), sample::kArenaFlowPath, 0, 0, nullptr, 0);
             ASSERT_NE(flow, nullptr);
             delete flow;
         }},
        {"levels\\workshop\\workshop.gsc",
         [&] {
             RyGScene* s = LoadScene("levels\\workshop\\workshop.gsc");
             ASSERT_NE(s, nullptr);
             LevelRecord level;
             WorldInfo world;
             world.level = &level;
             world.levelScene = s;
             RyHSpecial start{}, gate{};
             ASSERT_EQ(Level_FindNamedPosition(nullptr, &world, &start, "start", 0), 1);
             EXPECT_EQ(RySpecialGetPos(&start)[2], sample::kWorkshopStart[2]);
             // The lift's platform model the gate's copies are made from.
             EXPECT_EQ(Level_FindNamedPosition(nullptr, &world, &gate, kLiftPartTable[0].sceneName, 0), 1);
             // The push block's special follows the scene's one locator, whose keys put
             // it at rest at frame 1 and on the pad at frame 2; no other special follows it.
             RyHSpecial block{};
             ASSERT_EQ(RySpecialFind(s, &block, sample::kWorkshopBlockSpecial), 1);
             // The link of a special is the locator that moves it. It is null for a special that
             // nothing moves, which the loop at the end of this row asks of all the others.
             const auto* locator = static_cast<const RyAnimLocator*>(RySpecialGetLink(&block));
             ASSERT_NE(locator, nullptr);
             EXPECT_EQ(locator->frameCount, sample::kWorkshopBlockFrames);
             EXPECT_EQ(locator->flags & RY_LOCATOR_PLAYING, 0u) << "the scene never plays it";
             for (int frame : {1, 2}) {
                 float m[16] = {};
                 // The evaluated matrix holds the offset from the rest position and not a place in
                 // the level: at frame 1 it is zero on all three axes, at frame 2 it is the travel
                 // along z. The block's place in the level is checked separately below.
                 ASSERT_EQ(RySpecialEvalAnimMatrix(&block, float(frame), m, 0), 1);
                 EXPECT_NEAR(m[12], 0.0f, 1e-4f) << frame;
                 EXPECT_NEAR(m[13], 0.0f, 1e-4f) << frame;
                 EXPECT_NEAR(m[14], frame == 2 ? sample::kWorkshopPadTravel : 0.0f, 1e-4f) << frame;
             }
             EXPECT_NEAR(RySpecialGetMatrix(&block)[14], sample::kWorkshopBlock[2], 1e-4f) << "its world at rest";
             // The beam materials, each its special's part as the light gizmos find it:
             // added onto what lies behind, both faces drawn, depth tested with the
             // depth left unwritten, unlit, and drawn after the scene's other materials.
             for (const char* name : sample::kWorkshopBeamMaterials) {
                 RYMTL* m = EffectScene_FindSpecialPart(s, name);
                 ASSERT_NE(m, nullptr) << name;
                 EXPECT_EQ((m->stateA >> 8) & 15u, 2u) << name;
                 EXPECT_EQ((m->stateA >> 20) & 3u, 2u) << name;
                 EXPECT_EQ((m->stateA >> 22) & 3u, 1u) << name;
                 // The same flag is asked for here and ruled out for the floor below: set, the
                 // material ignores the lights; clear, it is lit by them.
                 EXPECT_TRUE(RyMtlFlag(m->desc, 12)) << name;
                 ASSERT_TRUE(s->displayRecord && s->displayRecord->materials);
                 const RYMTL* floor = s->displayRecord->materials[0];
                 ASSERT_NE(floor, nullptr);
                 // Materials are drawn in the order of their sort keys. A beam is added to what is
                 // already on the screen, so its key has to be greater than the floor's; drawn
                 // earlier, it would be painted over.
                 EXPECT_GT(RyDListSortKey(m), RyDListSortKey(floor)) << name;
                 EXPECT_FALSE(RyMtlFlag(floor->desc, 12)) << "the hall is lit";
                 EXPECT_EQ(floor->desc.diffuseMapTID[0], 0) << "the hall has no texture";
             }
             // The band: the scene's one texture, one level of 32-bit pixels.
             ASSERT_NE(s->texHeaders, nullptr);
             ASSERT_EQ(s->texHeaders->descs.count, 1u);
             const RyTexDesc& band = s->texHeaders->descs.data[0];
             EXPECT_EQ(band.width, int32_t(sample::kWorkshopBeamBandWidth));
             EXPECT_EQ(band.height, int32_t(sample::kWorkshopBeamBandHeight));
             EXPECT_EQ(band.type, ry::test::kSceneTexturePixels32);
             EXPECT_EQ(band.levels, 1u);
             // The light gizmos' own search has to end at the same material as the search through
             // the scene's special, so both are compared as pointers.
             EXPECT_EQ(GizmoLightBeam_FindMaterial(&world, "LightBeam1"), EffectScene_FindSpecialPart(s, "LightBeam1"));
             for (int32_t i = 0; i < RySceneGetSpecialCount(s); ++i) {
                 RyHSpecial other{};
                 RySpecialFromIndex(&other, s, i);
                 // The block is the one special allowed to have a locator. All the others are gone
                 // through by index, so a special added to the scene later is covered too.
                 if (!RySpecialEqual(&other, &block)) {
                     EXPECT_EQ(RySpecialGetLink(&other), nullptr) << RySpecialGetName(&other);
                 }
             }
         }},
        {sample::kWorkshopPhysicsPath,
         [] {
             KineSceneFile* f = KineSceneFileLoad("levels\\workshop\\workshop.gsc");
             ASSERT_NE(f, nullptr);
             // The hall, then the lift room's track, shelf and push block, then the wall's piece
             // beyond the beam gate's gap and the receiver's two models; the moving ones keyframed.
             const struct {
                 const char* name;
                 int motion;
             } bodies[] = {{"floor", 0},          {"wall_west", 0},     {"wall_east", 0},
                           {"boo_lift", 2},       {"lift_track", 0},    {"lift_shelf", 0},
                           {"boo_push_block", 2}, {"wall_west_end", 0}, {"boo_LightBase", 2},
                           {"boo_LightReceiver", 2}};
             // The expected count is taken from the table, ten bodies as it stands. The four whose
             // names begin with "boo_" are the keyframed ones; the rest are parts of the building
             // and stay fixed.
             ASSERT_EQ(f->entities.count, int(std::size(bodies)));
             for (int i = 0; i < int(std::size(bodies)); ++i) {
                 const KineEntityDesc& e = f->entities.items[i];
                 ASSERT_TRUE(f->names.InRange(e.nameIndex));
                 EXPECT_STREQ(f->names.items[e.nameIndex], bodies[i].name);
                 EXPECT_EQ(e.motion, bodies[i].motion) << bodies[i].name;
             }
             KineSceneFileDestroy(f);
         }},
        {sample::kWorkshopGizmoPath,
         [] {
             // The workshop uses switches, lifts, ledges and light gizmos, so the types are passed
             // in. They must be known before the file is read, because each of its sections is
             // read by the manager of its type.
             sample::SampleGizmos gizmos(sample::SampleWorkshop_GizmoTypes());
             ASSERT_TRUE(LoadGizmoSys(gizmos.System(), gizmos.World(), "levels\\workshop\\workshop"));
             auto* lever = dynamic_cast<GizSwitch*>(GizmoManager::FindGizmo(gizmos.Switches(), sample::kWorkshopSwitchName));
             auto* gate = dynamic_cast<GizmoLift*>(GizmoManager::FindGizmo(gizmos.Lifts(), sample::kWorkshopGateName));
             ASSERT_NE(lever, nullptr);
             ASSERT_NE(gate, nullptr);
             EXPECT_FALSE(lever->switchFlags & kSwitchReturns) << "it stays down once pulled";
             EXPECT_FLOAT_EQ(lever->useDistance, sample::kWorkshopSwitchUseDistance);
             EXPECT_EQ(gate->height, sample::kWorkshopGateSteps);
             EXPECT_FLOAT_EQ(gate->position[2], sample::kWorkshopGate[2]);
             // The lift room: its lift, and the ledge's two pieces linked end to start.
             auto* lift = dynamic_cast<GizmoLift*>(GizmoManager::FindGizmo(gizmos.Lifts(), sample::kWorkshopLiftName));
             ASSERT_NE(lift, nullptr);
             EXPECT_EQ(lift->height, sample::kWorkshopLiftSteps);
             // Ledges and lights have their managers looked up by type id. The result is used in
             // the name searches that follow, which give null for a name that is not found.
             GizmoManager* ledges = GizmoSys_GetManager(gizmos.System(), GizmoLedge_TypeId);
             auto* a = dynamic_cast<GizmoLedge*>(GizmoManager::FindGizmo(ledges, sample::kWorkshopLedgeNames[0]));
             auto* b = dynamic_cast<GizmoLedge*>(GizmoManager::FindGizmo(ledges, sample::kWorkshopLedgeNames[1]));
             ASSERT_TRUE(a && b);
             // The file joins the pieces by name, and after the load they must point at each
             // other: the end of the first to the second, the start of the second back to the
             // first. One pointer alone would let a character cross in one direction only.
             EXPECT_EQ(a->endNeighbour, b);
             EXPECT_EQ(b->startNeighbour, a);
             EXPECT_FLOAT_EQ(a->position[1], sample::kWorkshopShelfTop);
             // The light puzzle: the hand mirror, the receiver that keeps the beam, the beam gate.
             GizmoManager* lights = GizmoSys_GetManager(gizmos.System(), GizmoLightBeam_TypeId);
             auto* mirror = dynamic_cast<GizmoLightBeam*>(GizmoManager::FindGizmo(lights, sample::kWorkshopMirrorName));
             auto* receiver = dynamic_cast<GizmoLightBeam*>(GizmoManager::FindGizmo(lights, sample::kWorkshopReceiverName));
             auto* beamGate = dynamic_cast<GizmoLift*>(GizmoManager::FindGizmo(gizmos.Lifts(), sample::kWorkshopBeamGateName));
             ASSERT_TRUE(mirror && receiver && beamGate);
             EXPECT_EQ(mirror->Kind(), kLightMirror);
             EXPECT_EQ(mirror->angleY, sample::kWorkshopMirrorYaw);
             EXPECT_FLOAT_EQ(mirror->mirrorSize, sample::kWorkshopMirrorSize);
             // Compared as a whole: a receiver at which the beam ends, and with no other light
             // flag set.
             EXPECT_EQ(receiver->lightFlags, kLightReceiver | kLightTerminal);
             EXPECT_FLOAT_EQ(receiver->position[0], sample::kWorkshopReceiver[0]);
             EXPECT_EQ(beamGate->height, sample::kWorkshopBeamGateSteps);
         }},
        {sample::kWorkshopFlowPath,
         [] {
             sample::SampleGizmos gizmos(sample::SampleWorkshop_GizmoTypes());
             ASSERT_TRUE(LoadGizmoSys(gizmos.System(), gizmos.World(), "levels\\workshop\\workshop"));
             GIZFLOW* flow = GIZFLOW_Load(gizmos.World(), gizmos.System(), sample::kWorkshopFlowPath, 0, 0, nullptr, 0);
             ASSERT_NE(flow, nullptr);
             ASSERT_EQ(flow->boxes.count, 6u);
             // The boxes are taken in file order and given names here, so all the checks below
             // depend on this order. A box put in the middle would shift the ones behind it.
             FLOWBOX* lever = flow->boxes.First();
             FLOWBOX* gate = CSListHeader<FLOWBOX>::Next(lever);
             FLOWBOX* receiver = CSListHeader<FLOWBOX>::Next(gate);
             FLOWBOX* beamGate = CSListHeader<FLOWBOX>::Next(receiver);
             FLOWBOX* block = CSListHeader<FLOWBOX>::Next(beamGate);
             FLOWBOX* lift = CSListHeader<FLOWBOX>::Next(block);
             // The gate's box waits on the switch's "Down" output, the beam gate's on the
             // receiver's "Got Beam", the lift's on the block's "Any Complete"; each names its gizmo.
             for (auto [child, parent] :
                  {std::pair{gate, lever}, std::pair{beamGate, receiver}, std::pair{lift, block}}) {
                 // Each waiting box has one parent, and the link comes from the parent's first
                 // output, port 0. The three pairs stand apart from each other, so the switch, the
                 // receiver and the block each work one gizmo.
                 ASSERT_EQ(child->parents.count, 1u);
                 EXPECT_EQ(child->parents.First()->box, parent);
                 EXPECT_EQ(child->parents.First()->port, 0);
             }
             EXPECT_TRUE(block->parents.count == 0 && lever->parents.count == 0 && receiver->parents.count == 0);
             // Without the level's scene the block has no special and is dropped as its
             // file is read, so its box keeps only the name.
             for (auto [box, name] :
                  {std::pair{block, sample::kWorkshopBlockName}, std::pair{lift, sample::kWorkshopLiftName}}) {
                 // The box's payload is a set of gizmos, here of a single one, that holds a name
                 // beside its pointer. Only the name is checked for the block, as its gizmo does
                 // not exist without the scene.
                 auto* set = dynamic_cast<FLOWGIZMOSET*>(box->payload);
                 ASSERT_TRUE(set && set->gizmos.count == 1u);
                 EXPECT_STREQ(set->gizmos.First()->name, name);
             }
             for (FLOWBOX* box : {lever, gate, receiver, beamGate, lift}) {
                 auto* set = dynamic_cast<FLOWGIZMOSET*>(box->payload);
                 ASSERT_TRUE(set && set->gizmos.count == 1u);
                 // For the other five boxes the name must have been turned into a pointer, which
                 // shows that the gizmo file and the flow agree on their names.
                 EXPECT_NE(set->gizmos.First()->gizmo, nullptr);
             }
             delete flow;
         }},
        {"levels\\sample\\sample.git",
         [] {
             sample::SampleGizmos gizmos;
             GIZFLOW* flow = GIZFLOW_Load(gizmos.World(), gizmos.System(), "levels\\sample\\sample.git", 0, 0,
                                          nullptr, 0);
             ASSERT_NE(flow, nullptr);
             EXPECT_EQ(flow->boxes.count, 0u);
             delete flow;
         }},
    };
    std::vector<std::string> setPaths;
    // Both the set's paths and the rows' paths are put in the form used on disk, lower case with
    // '/', before they are compared. A row written as "Stuff\\" would match the set's "stuff\\"
    // too.
    for (const std::string& p : sample::SampleData_Paths()) setPaths.push_back(sample::SampleData_DiskPath("", p).string());
    // The paths are checked in one direction: the file of each row must be in the set. A file that
    // is added to the set gets its reader checked only when a row is added above.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        // The scenes lie under their platform names.
        std::string onDisk = row.path;
        // For example "levels\\hub\\hub.gsc" becomes "levels\\hub\\hub_ruv.gsc". The length is
        // tested first, since a shorter name would make the subtraction wrap round.
        if (onDisk.size() > 4 && onDisk.compare(onDisk.size() - 4, 4, ".gsc") == 0)
            onDisk.insert(onDisk.size() - 4, "_ruv");
        EXPECT_NE(std::find(setPaths.begin(), setPaths.end(), sample::SampleData_DiskPath("", onDisk).string()),
                  setPaths.end());
        // Emptied for each row, so that an earlier report is not blamed on this one. The
        // comparison afterwards prints the texts, which a check of the count would not.
        gReports.clear();
        row.read();
        EXPECT_EQ(gReports, std::vector<std::string>{});
    }
}

// An editor file of the path's type read on its own for the global
// context, then unloaded and dropped; true when it took the file.
bool LoadEditorFile(const char* path)
{
    // The path's ending picks the type of editor file. An unknown one gives null and the function
    // returns false, just as for a refused file; the caller tells them apart by reading the whole
    // file under the same name, which must give true.
    EditorFile* file = EditorFile_CreateForPath(path);
    if (!file)
        return false;
    const bool taken = file->Load(nullptr, 0) != 0;
    // Unloaded and deleted whether or not the load was taken, and the character system is emptied
    // after that. A cut file may have made some of its objects before it was refused, and they
    // must not be there for the next read.
    file->Unload(nullptr, 0);
    delete file;
    CharSys_DestroyAllObjects();
    return taken;
}

// Each file is copied under the name "cut" beside the original, shortened in two places, and its
// reader must refuse both copies. The original stays whole, so the rows do not affect one another.
// Fonts, textures and lighting data keep part of what they read and are handled separately below.
TEST_F(SampleReadBack, EveryBinaryFileCutAtItsHalfOrItsLastByteIsRefused)
{
    struct Row {
        const char* path;     // the file of the set, as it lies in the folder
        const char* cutPath;  // where the cut copy is written
        std::function<bool()> read; // true when the reader took the cut copy
    };
    const Row rows[] = {
        {"stuff\\things_ruv.gsc", "stuff\\cut_ruv.gsc", [&] { return LoadScene("stuff\\cut.gsc") != nullptr; }},
        {"stuff\\save_icon_ruv.gsc", "stuff\\cut_ruv.gsc", [&] { return LoadScene("stuff\\cut.gsc") != nullptr; }},
        {"levels\\sample\\sample_ruv.gsc", "levels\\sample\\cut_ruv.gsc",
         [&] { return LoadScene("levels\\sample\\cut.gsc") != nullptr; }},
        {"levels\\sample\\sample.kne", "levels\\sample\\cut.kne",
         [] {
             KineSceneFile* f = KineSceneFileLoad("levels\\sample\\cut");
             // The result only says whether the file was taken, so a scene that was loaded is
             // destroyed at once. That happens for the uncut copy, which has to load.
             if (f)
                 KineSceneFileDestroy(f);
             return f != nullptr;
         }},
        {"levels\\sample\\sample.giz", "levels\\sample\\cut.giz",
         [] {
             sample::SampleGizmos gizmos;
             // The cut file is read into a fresh set of gizmos, so what was read before the cut
             // goes away with it when the function returns.
             return LoadGizmoSys(gizmos.System(), gizmos.World(), "levels\\sample\\cut");
         }},
        {"levels\\arena\\arena_ruv.gsc", "levels\\arena\\cut_ruv.gsc",
         [&] { return LoadScene("levels\\arena\\cut.gsc") != nullptr; }},
        {"levels\\arena\\arena.kne", "levels\\arena\\cut.kne",
         [] {
             KineSceneFile* f = KineSceneFileLoad("levels\\arena\\cut");
             if (f)
                 KineSceneFileDestroy(f);
             return f != nullptr;
         }},
        {"levels\\cellar\\cellar_ruv.gsc", "levels\\cellar\\cut_ruv.gsc",
         [&] { return LoadScene("levels\\cellar\\cut.gsc") != nullptr; }},
        {"levels\\cellar\\cellar.kne", "levels\\cellar\\cut.kne",
         [] {
             KineSceneFile* f = KineSceneFileLoad("levels\\cellar\\cut");
             if (f)
                 KineSceneFileDestroy(f);
             return f != nullptr;
         }},
        {"levels\\hub\\hub_ruv.gsc", "levels\\hub\\cut_ruv.gsc", [&] { return LoadScene("levels\\hub\\cut.gsc") != nullptr; }},
        {"levels\\hub\\hub.kne", "levels\\hub\\cut.kne",
         [] {
             KineSceneFile* f = KineSceneFileLoad("levels\\hub\\cut");
             if (f)
                 KineSceneFileDestroy(f);
             return f != nullptr;
         }},
        {"levels\\hub\\hub.giz", "levels\\hub\\cut.giz",
         [] {
             sample::SampleGizmos gizmos;
             return LoadGizmoSys(gizmos.System(), gizmos.World(), "levels\\hub\\cut");
         }},
        {"levels\\hall\\hall.giz", "levels\\hall\\cut.giz",
         [] {
             sample::SampleGizmos gizmos;
             return LoadGizmoSys(gizmos.System(), gizmos.World(), "levels\\hall\\cut");
         }},
        {"chars\\prowler\\prowler.cd", "chars\\prowler\\cut.cd",
         [] { return LoadEditorFile("chars\\prowler\\cut.cd"); }},
        {"chars\\prowler\\prowler.as", "chars\\prowler\\cut.as",
         [] { return LoadEditorFile("chars\\prowler\\cut.as"); }},
        // The character-system files, each through its own editor file; the animation pack.
        {"chars\\dovan_generic.apj", "chars\\cut.apj", [] { return LoadEditorFile("chars\\cut.apj"); }},
        {"chars\\walker\\walker.cd", "chars\\walker\\cut.cd",
         [] { return LoadEditorFile("chars\\walker\\cut.cd"); }},
        {"chars\\walker\\walker.as", "chars\\walker\\cut.as",
         [] { return LoadEditorFile("chars\\walker\\cut.as"); }},
        {"chars\\walker\\walker.pak", "chars\\walker\\cut.pak",
         [&] {
             // A cursor of its own, set to the start of the buffer: the pack is gone when the
             // function returns, so the fixture's cursor does not have to move.
             uint8_t* cursor = perm_.data();
             RYPAKFILE* pak = RyPakLoadStatic("chars\\walker\\cut.pak", &cursor, perm_.data() + perm_.size(), 16,
                                              nullptr, 0);
             // Noted before the release, which gets the address of the pointer and may change it.
             // The release is called for a refused pack as well, with a null pointer in it.
             const bool taken = pak != nullptr;
             RyPakRelease(&pak);
             return taken;
         }},
    };
    for (const Row& row : rows) {
        const std::string whole = ry::test::ReadFile(sample::SampleData_DiskPath(root_.root(), row.path));
        // More than two bytes are needed for two different cuts that both leave something: a file
        // of 3 bytes is cut to 1 and to 2.
        ASSERT_GT(whole.size(), 2u) << row.path;
        // The half usually falls in the middle of the data, while the last byte catches a reader
        // that checks its sizes too loosely. A file of 1000 bytes is cut to 500 and to 999.
        for (size_t keep : {whole.size() / 2, whole.size() - 1}) {
            SCOPED_TRACE(std::string(row.path) + " cut to " + std::to_string(keep) + " bytes");
            root_.Write(row.cutPath, whole.substr(0, keep));
            // The file has just been written behind the engine's back. Dropping the remembered
            // paths makes the next open look at the folder again, where "cut" may not have existed
            // a moment before.
            Pellum::FlushGamePathCache();
            EXPECT_FALSE(row.read());
        }
        // The same reader takes the whole file under the same name.
        root_.Write(row.cutPath, whole);
        // Without this the row would prove little: a reader that refuses the name, or a wrong path
        // in the table, would also pass the two checks above.
        EXPECT_TRUE(row.read()) << row.path;
    }

    // The font reader refuses a cut description; a font whose texture is cut
    // is kept (its texture is not), so its rows cut inside the description.
    const std::string font = ry::test::ReadFile(sample::SampleData_DiskPath(root_.root(), "gui\\font\\font_RUV.ft2"));
    // Keeps the largest cut, 64 bytes, shorter than the file, so that each of the three is a real
    // cut.
    ASSERT_GT(font.size(), 64u);
    for (size_t keep : {size_t(6), size_t(40), size_t(64)}) {
        SCOPED_TRACE("font cut to " + std::to_string(keep) + " bytes");
        root_.Write("gui\\font\\cut_RUV.ft2", font.substr(0, keep));
        EXPECT_EQ(RyQFntLoadFile("gui\\font\\cut", PermBuffer_Cursor(), perm_.data() + perm_.size()), nullptr);
    }

    // The texture reader refuses a cut header; a texture whose level is cut
    // keeps the bytes the file holds and reads none past them.
    const std::string texture =
        ry::test::ReadFile(sample::SampleData_DiskPath(root_.root(), "stuff\\gradient_RUV.tex"));
    // 128 bytes of header and 16 * 16 * 4 = 1024 bytes of pixels make 1152. The cuts below are
    // therefore 64, 127, 576 and 1151 bytes: two inside the header and two inside the level.
    ASSERT_EQ(texture.size(), 128u + 16u * 16u * 4u);
    for (size_t keep : {size_t(64), size_t(127), texture.size() / 2, texture.size() - 1}) {
        SCOPED_TRACE("texture cut to " + std::to_string(keep) + " bytes");
        root_.Write("stuff\\cut_RUV.tex", texture.substr(0, keep));
        Pellum::FlushGamePathCache();
        // Made anew for each cut, so a byte of 0xEE after the load is from this pass and not left
        // from the one before.
        RecordedTexture recorded;
        const int id = LoadRecordedTexture("stuff\\cut", &recorded);
        if (keep < 128) {
            EXPECT_EQ(id, 0);
            continue;
        }
        EXPECT_EQ(id, 7);
        // What is left after the header went into the level. Cut to 576 bytes, that is 448: level
        // byte 447 must equal file byte 575, and byte 448 must still be 0xEE.
        const size_t read = keep - 128;
        // Keeps read - 1 in the check below from wrapping round for a cut that ends right at the
        // header's end.
        ASSERT_GT(read, 0u);
        EXPECT_EQ(uint8_t(recorded.level[read - 1]), uint8_t(texture[keep - 1]));
        EXPECT_EQ(recorded.level[read], 0xEE);
    }

    // The lighting data's section reader skips what a cut stream no longer
    // holds: it reads inside the bytes it was given and nothing more.
    const std::string led = root_.Read("levels\\sample\\sample.led");
    ASSERT_GT(led.size(), 2u);
    for (size_t keep : {led.size() / 2, led.size() - 1}) {
        SCOPED_TRACE("sample.led cut to " + std::to_string(keep) + " bytes");
        // A copy of exactly that many bytes, so the data really ends at the cut and the missing
        // part does not lie just behind it. It must stay alive until the handle is closed.
        std::vector<uint8_t> bytes(led.begin(), led.begin() + static_cast<std::ptrdiff_t>(keep));
        const uint32_t handle = RyFileMemOpen(bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
        ASSERT_NE(handle, 0u);
        {
            EdFileInputStream stream(handle);
            LevelEditorData_ReadSections(&gLevelEditor, &stream, nullptr, nullptr, 256, 0);
            // The position is taken while the handle is still open and after the sections were
            // read. It may stop before the end, but past it the reader would have counted bytes
            // that it was not given.
            EXPECT_LE(RyFileGetPos(handle), static_cast<int64_t>(keep));
        }
        RyFileClose(handle);
    }
}

} // namespace

namespace {

// The level's lighting data read the way the level load reads it, into a
// lighting slot of a real level container: its lights land in the
// container's light block, and the search finds them over the floor.
TEST_F(SampleReadBack, TheLevelsLightingDataLightsTheFloor)
{
    // The light classes must be registered before the data is read, since the reader makes its
    // objects through them. This and the other locals are handed to the engine by address, so the
    // test takes them out again before they go out of scope.
    sample::SampleLightClasses classes;
    ASSERT_NE(classes.Light(), nullptr);
    LevelContainer container{"Level", nullptr};
    RTLManager manager{&container};
    // The container finds its light manager under this number. It has to be in place before the
    // load, which puts the lights into the manager's block.
    ASSERT_TRUE(LevelContainer_SetManager(&container, kManagerRTL, &manager));
    ClassEditor editor;
    editor.registry = classes.Registry();
    // The editor carries the class registry and is reached through the global list of watchers, so
    // it has to be there during the load.
    gLevelEditor.watchers.Append(&editor);

    LevelEditorDataSource source;
    LevelEditorFiles_LoadPerClass("levels\\sample\\sample.led", &source);
    source.path = "levels\\sample\\sample.led";
    // Starts as -1 and is filled in by the load. The check for 0 or more below then tells whether
    // a slot was given at all.
    int32_t slot = -1;
    LevelEditorData_Load(&gLevelEditor, &source, &container, nullptr, 0, 0, &slot);
    LevelEditorFiles_Free(&source);
    // Unlinked right after the load and ahead of the next ASSERT. A failed ASSERT returns from the
    // test, and the global list would be left with a pointer to a local that no longer exists.
    gLevelEditor.watchers.Unlink(&editor);
    ASSERT_GE(slot, 0);

    EXPECT_EQ(RTLHelper_HasLightSet(RTLHelper_Get(), slot), 1);
    RTLBlock* lights = RTLHelper_GetLightSet(RTLHelper_Get(), slot);
    // The helper finds the lights by slot number, the manager holds them directly. Both must give
    // the same block, or the game would search other lights than those just loaded.
    ASSERT_EQ(lights, manager.block);
    ASSERT_NE(lights, nullptr);
    // The three records come in the order the file lists them, so the checks go by index. The
    // first stands at height 8.
    EXPECT_EQ(lights->records[0].type, 2);
    EXPECT_EQ(lights->records[0].position[1], 8.0f);
    EXPECT_EQ(lights->records[0].hiCol[0], 0.9f);
    EXPECT_EQ(lights->records[1].type, 1);
    EXPECT_EQ(lights->records[2].type, 0);

    // From where the plain camera stands, the lamp shines down onto the
    // floor with its colour and the fill adds its ambient.
    RTLBlock_UpdateColours(lights, 0.0f);
    LightData data{};
    // The result is set up before the search, which adds what it finds. The colours were brought
    // up to date just before, as the search reads the current ones and not those stored for the
    // light.
    LightData_Init(&data, 1);
    const float camera[3] = {0.0f, 3.0f, -5.0f};
    RTL_SearchLights(lights, &data, camera, nullptr, -1, 1.0f, 0);
    // The direction points from the lit place towards the lamp: the camera is at height 3 and the
    // lamp at 8, so y is positive. A sign turned round would light the floor from below.
    EXPECT_GT(data.directions[0][1], 0.5f);
    EXPECT_FLOAT_EQ(data.colours[0][1], 0.9f);
    EXPECT_FLOAT_EQ(data.ambient[2], 0.3f);

    // The slot is given back in two places, the manager and the editor's scene table. It was the
    // only one, so the manager's block must be gone afterwards, and the locals can go out of scope
    // with nothing global still using them.
    RTLManager_RemoveSlot(&manager, slot);
    SceneTable_RemoveScene(&gLevelEditor, slot, nullptr);
    EXPECT_EQ(manager.block, nullptr);
}

} // namespace

// The sample's material records take the stored size of chunk version 20,
// so the reader's field walk ends where the next record begins.
TEST(SampleMaterialRecord, APlainMaterialTakesTheStoredSizeOfItsVersion)
{
    // The records lie one behind another in the chunk, so a size that is off by a byte would shift
    // each record after the first. A field added to the writer has to match the size the reader
    // expects for this version.
    EXPECT_EQ(ry::test::PlainMaterial(0xFF7A8A6Au).size(), 714u);
    // Whatever it sets, a look keeps the record's size.
    EXPECT_EQ(ry::test::LookMaterial({0xFFFFFFFFu, 2, 1, 2, 0x7FFF, true, 0}).size(), 714u);
}
