// Both builder players' HUD in one frame: a 40-entry palette grid each, the
// prompt row, the hint box, the capacity meter and 50 piece markers, drawn
// through the game's own text printer and icon draw (no font or icon scene
// loaded, so the layout work is what is timed).
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderHud.h"
#include "game/builder/BuilderMenuGrid.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlayerMenu.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/builder/BuilderPlayerUpdate.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoBase.h"
#include "game/hud/GameTimers.h"
#include "game/levels/GameWorld.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct HudLevel {
    static constexpr int32_t kPieces = 40;
    WorldInfo world;
    BuilderEditor* builder = new BuilderEditor();
    BuilderPiece pieces[kPieces] = {};
    GizmoBase templates[kPieces];
    GizmoBase placed[50];
    std::unique_ptr<CharacterInstance> players[2];

    HudLevel()
    {
        for (int32_t i = 0; i < kPieces; ++i) {
            BuilderPiece& p = pieces[i];
            std::snprintf(p.name, sizeof p.name, "Piece%d", i);
            p.menu = 3;
            p.category = p.items = -1;
            p.character = p.coupleCharacter = -1;
            p.icon.special = &templates[i]; // any non-null handle the recorder takes
            p.templateGizmo = &templates[i];
            p.next = i + 1 < kPieces ? &pieces[i + 1] : nullptr;
            // The template list holds every piece's template.
            auto* node = static_cast<BuilderListNode*>(std::calloc(1, sizeof(BuilderListNode)));
            node->item = &templates[i];
            if (BuilderListNode* last = static_cast<BuilderListNode*>(builder->templates.tail)) {
                last->next = node;
                node->previous = last;
            } else {
                builder->templates.head = node;
            }
            builder->templates.tail = node;
            ++builder->templates.count;
        }
        world.builderPieces = pieces;
        for (int32_t i = 0; i < 2; ++i) {
            players[i] = std::make_unique<CharacterInstance>();
            players[i]->playerIndex = static_cast<int8_t>(i);
            builder->playerState[i] = kBuilderStatePalette;
            builder->paletteMenu[i] = 3;
            builder->pageCursor[i] = 7 + i;
            builder->editRamp[i] = 1.0f;
            builder->hintText[i] = "BUILDER_HINT_PALETTE";
            builder->hintFade[i] = 1.0f;
            Builder_SetPrompt(builder, i, kPromptTriangle, "BUILDER_BACK");
            Builder_SetPrompt(builder, i, kPromptCross, "BUILDER_SELECT");
        }
        for (int32_t i = 0; i < 50; ++i)
            placed[i].templateGizmo = &templates[i % kPieces];
    }
    // The globals the drawers read, set again for each run: other benchmarks
    // of the program set their own.
    void Use()
    {
        gCurrentWorld = &world;
        theBuilderEditor = builder;
        gBuilderMode = 1;
        PlayerSlots[0] = players[0].get();
        PlayerSlots[1] = players[1].get();
        gGameTimers.play.time = gGameTimers.unpaused[0].time = 1.25f;
    }
};

HudLevel& Hud()
{
    static HudLevel* level = new HudLevel(); // lives for the program
    return *level;
}

void BM_BuilderHudBothPlayers(benchmark::State& state)
{
    HudLevel& l = Hud();
    l.Use();
    for (auto _ : state) {
        for (int32_t p = 0; p < 2; ++p) {
            Builder_DrawPlayerMenu(l.builder, &l.world, p, p ? 0.5f : -0.5f, 0.2f, 1.0f, 1.0f);
            Builder_DrawPromptRow(l.builder, p, -0.8f, p ? 0.1f : -0.9f, p ? 0.9f : -0.1f, 0, 0, 1.0f);
        }
        Builder_DrawCapacityMeter(l.builder, &l.world, 1.0f, 0.0f);
        for (int32_t i = 0; i < 50; ++i) {
            gBuilderPieceMarkers[i & 1].gizmo = &l.placed[i];
            Builder_DrawPieceMarker(l.builder, i & 1, 0.02f * static_cast<float>(i), 0.1f, 0.5f, 1.0f);
        }
    }
    gBuilderPieceMarkers[0].gizmo = gBuilderPieceMarkers[1].gizmo = nullptr;
}
BENCHMARK(BM_BuilderHudBothPlayers)->Unit(benchmark::kMicrosecond);

} // namespace
