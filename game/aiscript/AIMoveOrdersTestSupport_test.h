#pragma once

// The move and follow requests the game's script rows leave with the AI
// system, read back after each row call from where the AI keeps them: the
// script instance's order when the creature has one, else the creature's
// own goal. A goal range no request gives marks "nothing asked since".

#include "gameapi/ai/AIScript.h"
#include "gameapi/ai/AISystem.h"

#include <vector>

namespace aitest {

struct GivenMove {
    float point[3];
    int32_t mode;
    float radius;
    float goal;
    const void* followed; // the creature a follow request is after (null: a move to a point)
};

class MoveOrders {
public:
    // Marks the creature as asked nothing, so the next request shows.
    void Arm(AICreature* creature)
    {
        creature->goalRadius = kNone;
        if (creature->scriptInstance)
            creature->scriptInstance->orderB = kNone;
    }
    // After a row call: the request the row left, if any, then armed again.
    void Take(AICreature* creature)
    {
        const AIScriptInstance* i = creature->scriptInstance;
        GivenMove m{};
        if (i && i->orderB != kNone) {
            m = {{i->orderTarget[0], i->orderTarget[1], i->orderTarget[2]}, int32_t(i->orderWord & kAIOrderModeMask),
                 i->orderA, i->orderB, i->orderC};
        } else if (creature->goalRadius != kNone) {
            m = {{creature->goalPoint[0], creature->goalPoint[1], creature->goalPoint[2]},
                 int32_t(creature->aiFlags & 0xFu), creature->targetRadius, creature->goalRadius,
                 creature->goalCharacter};
        } else {
            return;
        }
        (m.followed ? follows : moves).push_back(m);
        Arm(creature);
    }
    void Clear()
    {
        moves.clear();
        follows.clear();
    }

    std::vector<GivenMove> moves;
    std::vector<GivenMove> follows;

private:
    static constexpr float kNone = -1.0e30f;
};

} // namespace aitest
