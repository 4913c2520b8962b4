#pragma once

// Icon and character scene files for the game's own scene loads: each is a
// small drawable scene (one box mesh on one material) whose named objects
// each draw the box, written below the data root where the icon loader
// looks for it.

#include "ry2api/ry3d/DrawnSceneTestSupport_test.h"
#include "ry2api/ry3d/ryscenedlistset.h"
#include "ry2api/ry3d/ryscenegeometry.h"
#include "ry2api/ry3d/ryscenerender.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "sample/writers/RySceneWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace chartypes::test {

// The file bytes of a scene holding the named objects.
inline std::string IconSceneBytes(const std::vector<std::string>& objects)
{
    const float centre[3] = {0.0f, 0.0f, 0.0f}, half[3] = {0.5f, 0.5f, 0.5f};
    return ry::test::NamedBoxesScene(objects, centre, half, 0xFF806040u);
}

// Writes the scene the load of the game path ("....gsc") opens, below the live
// data root: this platform's file of it ends "_ruv.gsc".
inline void WriteIconScene(const std::string& gamePath, const std::vector<std::string>& objects)
{
    const std::string stem = gamePath.substr(0, gamePath.size() - 4);
    ry::test::TestFileWrite(stem + "_ruv.gsc", IconSceneBytes(objects));
}

// The file bytes of a scene whose named objects each draw a box of their
// own (one mesh and one detail level per object, lit by the light sets, all
// on the scene's one material), so a draw read back from the material's list
// names the object drawn.
inline std::string DrawnIconSceneBytes(const std::vector<std::string>& objects)
{
    using namespace ry::test;
    const float centre[3] = {0.0f, 0.0f, 0.0f}, half[3] = {0.5f, 0.5f, 0.5f};
    constexpr uint32_t kColour = 0xFF806040u;
    SceneFile f;
    SceneNames names;
    std::vector<SceneMesh> meshes;
    std::vector<DisplayCommand> commands = {{kDisplayMaterial, 0}};
    std::vector<DisplayLevel> levels;
    std::vector<SceneSpecial> specials;
    for (size_t i = 0; i < objects.size(); ++i) {
        meshes.push_back(BoxMesh(centre, half, kColour));
        commands.push_back({kDisplayMatrix, 0});
        DisplayLevel level;
        level.id = 1; // lit: the light sets' hook sees the fade each draw is made under
        level.materials = {0};
        level.items = {static_cast<uint32_t>(commands.size())};
        commands.push_back({kDisplayMesh, static_cast<uint32_t>(i)});
        levels.push_back(level);
        SceneSpecial special;
        special.name = names.Add(objects[i]);
        std::memcpy(special.halfExtent, half, sizeof special.halfExtent);
        special.firstLevel = static_cast<uint32_t>(i);
        specials.push_back(special);
    }
    f.names = names.Chunk();
    f.meshes = MeshChunk(meshes);
    f.materials = PlainMaterials({kColour});
    f.display = DisplayChunk(commands, levels, specials, {PackedIdentity()});
    return f.Bytes();
}

inline void WriteDrawnIconScene(const std::string& gamePath, const std::vector<std::string>& objects)
{
    const std::string stem = gamePath.substr(0, gamePath.size() - 4);
    ry::test::TestFileWrite(stem + "_ruv.gsc", DrawnIconSceneBytes(objects));
}

// The names of a loaded scene's objects, in the file's order.
inline std::vector<std::string> SceneObjects(const RyGScene* scene)
{
    std::vector<std::string> out;
    const RySceneDisplay* display = scene ? scene->displayRecord : nullptr;
    for (uint32_t i = 0; display && display->specials && i < display->specialCount; ++i)
        out.push_back(display->specials[i].namePtr ? display->specials[i].namePtr : "");
    return out;
}

// The scenes loaded and still held, in load order, of those registered with
// the render core after the first `before` (a loaded scene registers its
// display; a released one leaves the table, the rest keeping their order).
inline std::vector<RyGScene*> ScenesLoadedSince(uint32_t before)
{
    std::vector<RyGScene*> out;
    for (uint32_t i = before; i < rySceneDisplayCount; ++i)
        if (rySceneDisplayTable[i] && rySceneDisplayTable[i]->scene)
            out.push_back(rySceneDisplayTable[i]->scene);
    return out;
}

// One object draw of a loaded written scene.
struct SceneObjectDraw {
    std::string name; // the object drawn
    float at[3];      // the matrix's translation
    float scale;      // the length of its first row
    float scaleY;     // the length of its second row
    float opacity;    // the record's opacity times the fade the draw was made under
};

// The draws of the drawn icon scenes (DrawnIconSceneBytes) loaded while it
// lives, read back from their materials' lists in the order they were made.
// Each lit draw meets the light sets' hook just before its commands go in:
// there it notes the fade in force and how long each loaded scene's lists
// were, which ties every draw to its own note. It shares the drawn scenes'
// engine state (submit state, frame memory, light sets) and puts it back.
class SceneObjectDraws {
public:
    SceneObjectDraws()
    {
        bool fresh = false;
        engine_ = ry::test::DrawnSceneEngine::Share(&fresh);
        if (fresh) {
            ry::test::ResetSubmitState();
            engine_->keptFlag = RyRenderSetFlagByte(1);
        }
        ryLightSets.enabled = 1;
        ryLightSets.hasSets = 1;
        spy_.owner = this;
        ry::test::DrawnSceneEngine::Chain(&spy_);
    }
    ~SceneObjectDraws()
    {
        ry::test::DrawnSceneEngine::Unchain(&spy_);
        if (engine_.use_count() == 1) {
            RyRenderSetFlagByte(engine_->keptFlag);
            ryLightSets = RyLightSetSystem{};
            ry::test::ClearSubmitState();
        }
    }
    SceneObjectDraws(const SceneObjectDraws&) = delete;
    SceneObjectDraws& operator=(const SceneObjectDraws&) = delete;

    // The draws since it was made or last cleared, of the scenes held now.
    std::vector<SceneObjectDraw> Draws() const
    {
        std::vector<std::pair<size_t, SceneObjectDraw>> found;
        for (RyGScene* scene : ScenesLoadedSince(before_)) {
            const std::vector<std::string> names = SceneObjects(scene);
            const RySceneRecord* record = RySceneRecordOf(scene);
            const RySceneGeometry* block = record ? record->geometry : nullptr;
            const RYDLISTSET* lists = RySceneDListSetOf(scene);
            if (!block || !lists)
                continue;
            // Each object's item: the one item of its level.
            std::vector<uintptr_t> items;
            const RySceneDisplay* display = scene->displayRecord;
            for (uint32_t i = 0; i < display->specialCount; ++i) {
                const auto* level = static_cast<const RySceneLevel*>(display->specials[i].levelPtr);
                const bool one = level && level->secondCount == 1 && level->second &&
                                 int32_t(level->second[0]) < block->itemCount;
                items.push_back(one ? uintptr_t(block->items[level->second[0]].operand) : 0);
            }
            for (int32_t m = 0; m < lists->materialCount; ++m) {
                const RYMTL* material = lists->materials[m];
                if (!material || !material->dlistRecord)
                    continue;
                const std::vector<RyDListCmd> cmds = ry::test::Commands(material->dlistRecord->dyn_list);
                for (size_t c = 0; c + 1 < cmds.size(); ++c) {
                    if (cmds[c].opcode != RY_DL_MATRIX)
                        continue;
                    const auto object = std::find(items.begin(), items.end(), uintptr_t(cmds[c + 1].operand));
                    const size_t note = NoteOf(scene, m, c);
                    if (object == items.end() || note == kNone || note < cleared_)
                        continue;
                    const float* b = RyDListOperandPtr<const float>(cmds[c].operand); // transposed
                    SceneObjectDraw d{names[size_t(object - items.begin())], {b[3], b[7], b[11]}, 0, 0, 0};
                    d.scale = std::sqrt(b[0] * b[0] + b[4] * b[4] + b[8] * b[8]);
                    d.scaleY = std::sqrt(b[1] * b[1] + b[5] * b[5] + b[9] * b[9]);
                    d.opacity = b[15] * notes_[note].fade;
                    found.push_back({note, d});
                }
            }
        }
        std::stable_sort(found.begin(), found.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<SceneObjectDraw> out;
        for (auto& f : found)
            out.push_back(std::move(f.second));
        return out;
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        for (const SceneObjectDraw& d : Draws())
            out.push_back(d.name);
        return out;
    }
    // Forgets the draws so far.
    void Clear() { cleared_ = notes_.size(); }

private:
    static constexpr size_t kNone = ~size_t(0);
    struct Note {
        float fade;
        std::vector<std::pair<std::pair<const RyGScene*, int32_t>, size_t>> lengths;
    };
    // The note of the draw whose matrix stands at command c of the scene's
    // material list: the last note taken while the list was no longer.
    size_t NoteOf(const RyGScene* scene, int32_t material, size_t c) const
    {
        size_t found = kNone;
        for (size_t n = 0; n < notes_.size(); ++n)
            for (const auto& [key, length] : notes_[n].lengths)
                if (key.first == scene && key.second == material && length <= c)
                    found = n;
        return found;
    }
    void Take()
    {
        Note note{ryRenderStateFade.active ? ryRenderStateFade.alpha : 1.0f, {}};
        for (RyGScene* scene : ScenesLoadedSince(before_))
            if (const RYDLISTSET* lists = RySceneDListSetOf(scene))
                for (int32_t m = 0; m < lists->materialCount; ++m)
                    if (const RYMTL* material = lists->materials[m]; material && material->dlistRecord)
                        note.lengths.push_back(
                            {{scene, m}, ry::test::Commands(material->dlistRecord->dyn_list).size()});
        notes_.push_back(std::move(note));
    }
    struct Spy : ry::test::DrawnSceneEngine::Spy {
        SceneObjectDraws* owner = nullptr;
        void Hook(const float* at, RyObjectLighting* lighting) override
        {
            owner->Take();
            Pass(at, lighting);
        }
    };

    std::shared_ptr<ry::test::DrawnSceneEngine> engine_;
    uint32_t before_ = rySceneDisplayCount;
    std::vector<Note> notes_;
    size_t cleared_ = 0;
    Spy spy_;
};

} // namespace chartypes::test
