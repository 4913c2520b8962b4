#pragma once

// A small real part pool and a one-piece body for every character, so a break-up
// makes real parts that a test can count per character. Only the model's piece
// list is a double: the test characters carry no model.

#include "game/characters/BreakUpPieces.h"
#include "game/characters/CharacterInstance.h"
#include "gameapi/effects/objects/part/Parts.h"

#include <cstdint>
#include <cstring>
#include <vector>

class BodyPiecesScope {
public:
    // The piece stands this high above the character's feet.
    static constexpr float kPieceHeight = 0.6f;

    BodyPiecesScope()
    {
        gPieceServices = PieceServices{};
        gPieceServices.pieces = [](CharacterInstance* c, uint32_t, CharacterPiece* out, int32_t) {
            out[0] = CharacterPiece{};
            for (int i = 0; i < 4; ++i)
                out[0].matrix[i * 5] = 1.0f;
            std::memcpy(out[0].matrix + 12, c->position, 3 * sizeof(float));
            out[0].matrix[13] += kPieceHeight;
            return 1;
        };
        effectParts = EffectPartPool{};
        memory_.assign(sizeof(EffectPart) * 16 + 16, 0);
        uint8_t* bump = memory_.data();
        Parts_Init(16, &bump, memory_.data() + memory_.size(), 0);
    }
    ~BodyPiecesScope()
    {
        gPieceServices = savedServices_;
        effectParts = savedParts_;
        partModule = savedModule_;
    }
    BodyPiecesScope(const BodyPiecesScope&) = delete;
    BodyPiecesScope& operator=(const BodyPiecesScope&) = delete;

    // The live parts the character owns.
    static int32_t PiecesOf(const CharacterInstance* c)
    {
        int32_t n = 0;
        for (int32_t i = 0; i < effectParts.count; ++i)
            if ((effectParts.parts[i].flags & PART_STATE_LIVE) &&
                effectParts.parts[i].owner == reinterpret_cast<uintptr_t>(c))
                ++n;
        return n;
    }

private:
    PieceServices savedServices_ = gPieceServices;
    EffectPartPool savedParts_ = effectParts;
    PartModuleState savedModule_ = partModule;
    std::vector<uint8_t> memory_;
};
