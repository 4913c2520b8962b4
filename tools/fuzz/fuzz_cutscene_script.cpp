// A cutscene script over arbitrary text into one object, with subtitles
// built in a region of limited room, read against a small level whose
// names the script can find: scene specials, a level special, a gizmo of a
// registered type, two characters and a string bank.
#include "game/chartypes/CharList.h"
#include "game/cutscenes/LevelCutscene.h"
#include "game/gizmos/GizmoManager.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystringbank.h"
#include "tools/fuzz/FuzzDataRoot.h"
#include "tools/fuzz/FuzzGizmoLevel.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {
// Supplies plain GizmoBase objects, enough for a gizmo that is only looked up by name. A failed
// allocation gives null, which the level's constructor tests for.
class CrateManager : public GizmoManager {
public:
    GizmoBase* NewGizmo(WorldInfo*, const float*, uint16_t) override { return new (std::nothrow) GizmoBase(); }
};
GizmoManager* MakeManager(WorldInfo*) { return new (std::nothrow) CrateManager(); }
// Copies the default descriptor first and then overrides the name and the manager hook; the other
// order would wipe both out.
void RegisterCrate(uint32_t, GizmoTypeDescriptor* d)
{
    *d = kGizmoDefaultDescriptor;
    d->name = "Crate";
    d->hooks.createManager = MakeManager;
}
// The row of nulls ends the table, leaving Crate as the single type.
const GizmoTypeTableRow kTypes[] = {{RegisterCrate, "crate_table"}, {nullptr, nullptr}};

// Built once: the script only reads names, it changes nothing in the level.
struct ScriptLevel {
    // Builds the named things the script can refer to and stores pointers to this object's own
    // members in the scene, the world and several globals. The object must therefore not move or
    // be destroyed while scripts are being read.
    ScriptLevel()
    {
        const std::string& root = FuzzDataRoot("/tmp/fuzz_cutscene_script_XXXXXX");
        const char bank[] = "LABEL PLATFORM TYPE ENGLISH\nhello All \"\" Hello\n";
        // The file has to exist under the data root before the string bank loads it by its
        // relative name. The length leaves out the literal's closing zero.
        FuzzDataRootWrite(root + "/text.txt", reinterpret_cast<const uint8_t*>(bank), sizeof bank - 1);
        RyStringBankSetCurrent(0);
        RyStringBankLoad("text.txt", "LABEL", "ENGLISH");

        sceneSpecials[0].namePtr = "hero_cam";
        sceneSpecials[1].namePtr = "lamp";
        display.specials = sceneSpecials;
        display.specialCount = 2;
        scene.displayRecord = &display;
        level.world.levelScene = &scene;

        gSpecialSceneClass = 3;
        SpecialSystem_Init(&specials);
        // The scene object carries the same class number, 3, as gSpecialSceneClass and the special
        // created from it.
        auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
        object->SetName("Gate");
        gate = SpecialSystem_CreateSpecial(&specials, object, 3);
        level.world.specialSystem = &specials;

        if (GizmoManager* m = GizmoSys_GetManager(level.sys, 0))
            if (GizmoBase* g = GizmoManager::CreateGizmo(m, &level.world, nullptr, 0, 0))
                std::snprintf(g->name, sizeof g->name, "crate01");
        level.world.gizmoSys = level.sys;
        // The lookup goes by name, so it must follow the step that names the gizmo "crate01". The
        // result is kept as the reference for the hidden gizmo check.
        crate = GizmoSys_FindGizmo(level.sys, -1, "crate01");

        std::snprintf(characters[0].name, sizeof characters[0].name, "hero");
        std::snprintf(characters[1].name, sizeof characters[1].name, "rival");
        gCharList = characters;
        gCharListCount = 2;

        // The cue samples "s0" to "s15" sit at their own numbers in the sound system's table.
        SoundInterface_InitSampleTable(&sound);
        for (int32_t i = 0; i < 16; ++i) {
            SfxSample record = SfxSample_Defaults();
            // Each sample gets its own name buffer; 16 bytes are enough for the longest, "s15",
            // and its closing zero.
            record.name = static_cast<char*>(RyMemAlloc(0, 16, 1, "fuzz"));
            std::snprintf(record.name, 16, "s%d", i);
            Sfx_AddSample(&sound, record);
        }
        gSoundSystem = &sound;
    }
    FuzzGizmoLevel level;
    RySpecial sceneSpecials[2] = {};
    RySceneDisplay display{};
    RyGScene scene;
    SpecialSystem specials;
    KuboSpecial* gate = nullptr;
    void* crate = nullptr;
    CharListEntry characters[2];
    SoundInterface sound;
};
} // namespace

// Reads the script twice into a fresh cutscene, with 1 MiB of room and then with 100 bytes, and
// compares each result with the level. Reading gathers into the scratch lists, which the finishing
// step takes together with the same cursor, so both calls must share them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    // Must come before the level is built, because its constructor asks for the manager of gizmo
    // type 0.
    if (!FuzzGizmo_Register(kTypes))
        return 0;
    // Constructed on the first input that gets this far and then kept, as globals point into it.
    static ScriptLevel* const L = new ScriptLevel();
    std::vector<char> text(data, data + size);
    for (size_t room : {size_t(1) << 20, size_t(100)}) {
        std::vector<uint8_t> arena(room);
        uint8_t* cursor = arena.data();
        uint8_t* const end = arena.data() + arena.size();
        auto* lists = new CutsceneScratchLists();
        LevelCutscene c;
        LevelCutscene_SetDefaults(&c, false);
        RyParser* p = RyParOpenMem("script.txt", text.data(), static_cast<uint32_t>(text.size()));
        CutsceneScript_Read(p, &c, lists, &L->level.world, &cursor, end);
        if (p)
            RyParCloseFile(p);
        // Runs even if the parser could not be opened, so finishing must also cope with lists that
        // no script has filled.
        CutsceneScript_Finish(&c, lists, &cursor, end);
        if (cursor < arena.data() || cursor > end)
            __builtin_trap();
        // The address of subtitle i + 1 is where subtitle i ends, so the last entry must fit
        // completely inside the region. Writing the time test as a negated "greater than" also
        // traps a NaN, which a plain "less or equal" would let through.
        for (uint16_t i = 0; i < c.subtitleCount; ++i)
            if (reinterpret_cast<uint8_t*>(c.subtitles + i + 1) > end || !(c.subtitles[i].endTime > c.subtitles[i].startTime))
                __builtin_trap();
        // The limits on player objects and hidden gizmos are tested before the loops below use
        // those counts as bounds.
        if (c.eventBitCount > 4 || c.fadeWindowCount > 2 || c.playerObjectCount > 32 || c.hiddenGizmoCount > 64)
            __builtin_trap();
        // What the script found is what the level holds under those names.
        for (uint16_t i = 0; i < c.playerObjectCount; ++i) {
            const CutscenePlayerObject& o = c.playerObjects[i];
            if (o.scene != &L->scene || (o.special != &L->sceneSpecials[0] && o.special != &L->sceneSpecials[1]))
                __builtin_trap();
        }
        // The gate is the one level special created here, so any other pointer, null included, is
        // a wrong match.
        for (uint16_t i = 0; i < c.hiddenSpecialCount; ++i)
            if (c.hiddenSpecials[i] != L->gate)
                __builtin_trap();
        for (uint16_t i = 0; i < c.hiddenGizmoCount; ++i)
            if (c.hiddenGizmos[i] != L->crate)
                __builtin_trap();
        // Crate is type 0 and the only one registered, so no other index can be right.
        for (uint16_t i = 0; i < c.hiddenGizmoTypeCount; ++i)
            if (c.hiddenGizmoTypes[i] != 0)
                __builtin_trap();
        // -1 is accepted as well as a list index: with two characters, -1, 0 and 1 pass.
        if (c.replaceSuitCharacter < -1 || c.replaceSuitCharacter >= gCharListCount)
            __builtin_trap();
        delete lists;
    }
    return 0;
}
