// Decal groups: textures looked up at level start, the distance fade of the
// refreshed triangle, fade-out timers that pause with the game.
#include "gameapi/effects/objects/DecalManager.h"

#include "gameapi/levels/LevelContainer.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <gtest/gtest.h>

#include <new>

namespace {

DecalGroup* NewGroup(DecalManager* m, int32_t slot)
{
    void* memory = RyMemAlloc(0, sizeof(DecalGroup), 16, "decal test");
    auto* g = new (memory) DecalGroup;
    g->manager = m;
    g->flags = 1;
    m->groups[slot] = g;
    return g;
}

TEST(DecalManager, DistanceFadeOfTheRefreshedTriangle)
{
    DecalGroup g;
    const float camera[3] = {0.0f, 0.0f, 0.0f};
    g.centre[0] = 50.0f;
    EXPECT_EQ(DecalGroup_AlphaByte(&g, 1.0f, camera), 63u); // 0.5 x 127
    g.centre[0] = 10.0f;
    EXPECT_EQ(DecalGroup_AlphaByte(&g, 1.0f, camera), 127u);
    g.centre[0] = 80.0f;
    EXPECT_EQ(DecalGroup_AlphaByte(&g, 1.0f, camera), 0u);
    g.centre[0] = 0.0f;
    EXPECT_EQ(DecalGroup_AlphaByte(&g, 0.5f, camera), 63u);
}

TEST(DecalManager, TimersTexturesAndLevelEvents)
{
    LevelContainer container("Level", nullptr);
    auto* m = new DecalManager(&container);
    EXPECT_EQ(container.decalManager, m);
    DecalGroup* fading = NewGroup(m, 0);
    fading->lifetime = 2.0f;
    fading->timeLeft = 1.0f;
    DecalGroup* steady = NewGroup(m, 3);
    steady->timeLeft = 5.0f;

    ThingProcessData paused;
    paused.frameTime = 0.5f;
    paused.paused = 1;
    m->Update(&paused, nullptr, 0);
    EXPECT_EQ(m->frameCount, 0u);
    EXPECT_FLOAT_EQ(fading->timeLeft, 1.0f);
    ThingProcessData frame;
    frame.frameTime = 0.75f;
    m->Update(&frame, nullptr, 0);
    m->Update(&frame, nullptr, 0);
    EXPECT_EQ(m->frameCount, 2u);
    EXPECT_FLOAT_EQ(m->clock, 1.5f);
    EXPECT_FLOAT_EQ(fading->timeLeft, 0.0f); // stops at 0 and stays in its slot
    EXPECT_FLOAT_EQ(steady->timeLeft, 5.0f); // no fade of its own

    // Without an effect scene every entry is the default texture.
    ThingLevelData event;
    m->HandleEvent(kEventLevelStarted, &event);
    for (RYMTL* t : m->textures)
        EXPECT_EQ(t, ryPrimDefaultMaterial3D);
    m->HandleEvent(kEventLevelEnding, &event);
    for (DecalGroup* g : m->groups)
        EXPECT_EQ(g, nullptr);
    delete m;
    EXPECT_EQ(container.decalManager, nullptr);
}

} // namespace
