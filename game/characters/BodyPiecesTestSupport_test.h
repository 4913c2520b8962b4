#pragma once

// Break-up pieces from real character models. PiecesModel is a character scene
// written by the scene writer and read by the scene reader: a chain of joints,
// each `lift` above its parent, and one named special per piece, rigid on the
// layer and joint it is given; characters given an instance of it break into
// those pieces. BodyPiecesScope is a small real part pool and a one-piece model
// (the piece on layer 0, kPieceHeight above the feet) for the characters it is
// given, so a break-up makes real parts a test can count per character.

#include "game/characters/BreakUpPieces.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterServices.h"
#include "gameapi/charsys/CharInst.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/charsys/CharSysEngine.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "gameapi/levels/ResourceRef.h"
#include "gameapi/levels/Resources.h"
#include "ry2api/ry3d/ryscenedestroy.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "sample/writers/RySceneWriter.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace chartest {

class PiecesModel {
public:
    struct Piece {
        int32_t layer;
        int32_t joint;
    };

    PiecesModel(int32_t joints, float lift, std::vector<Piece> pieces, int32_t layers) : pieces_(std::move(pieces))
    {
        using ry::test::StreamBytes;
        ry::test::SceneFile f;
        ry::test::SceneNames names;
        std::vector<ry::test::SceneSpecial> specials;
        for (size_t i = 0; i < pieces_.size(); ++i) {
            ry::test::SceneSpecial s;
            s.name = names.Add("piece" + std::to_string(i));
            specials.push_back(s);
        }
        f.names = names.Chunk();
        f.display = ry::test::DisplayWithSpecials(specials);
        // One blend record per layer: its rigid list names the special on each joint.
        StreamBytes blends;
        blends.count(static_cast<uint32_t>(layers));
        for (int32_t k = 0; k < layers; ++k) {
            blends.u32(0).count(static_cast<uint32_t>(joints));
            for (int32_t j = 0; j < joints; ++j) {
                uint32_t special = 0xFFFFFFFFu;
                for (size_t i = 0; i < pieces_.size(); ++i)
                    if (pieces_[i].layer == k && pieces_[i].joint == j)
                        special = static_cast<uint32_t>(i);
                blends.u32(special);
            }
            blends.u32(0xFFFFFFFFu).null().u32(0xFFFFFFFFu);
        }
        f.skeletons = StreamBytes().count(1).bytes(ry::test::Skeleton(4, joints, false, blends.s, 0, lift)).s;
        file_ = f.Bytes();
        scene_ = RySceneLoadFile(nullptr, nullptr, RyFileMemOpen(file_.data(), uint32_t(file_.size()), 0));
        slot_.resourceId = RES_CHARACTER;
        slot_.resource = &model_;
        model_.character = scene_;
        model_.state = 3;
        definition_.model.resource = &slot_;
    }
    ~PiecesModel()
    {
        // An instance the character still holds is taken back; one it let go of went with it
        // (a character leaving the pool frees its own).
        for (auto& [c, inst] : given_)
            if (c->animation.instance == inst) {
                c->animation.instance = nullptr;
                Character_FreeCharInst(inst);
            }
        definition_.model.resource = nullptr;
        if (scene_) {
            CharSysEngine_ForgetScene(scene_);
            RySceneDestroy(scene_);
        }
        model_.character = nullptr;
        slot_.resource = nullptr;
    }
    PiecesModel(const PiecesModel&) = delete;
    PiecesModel& operator=(const PiecesModel&) = delete;

    bool Ok() const { return scene_ && scene_->displayRecord && CharSysEngine_ModelOfResource(&definition_.model, 0); }
    // The special the piece was written as (its place in the list given).
    const RySpecial* Special(size_t piece) const
    {
        return scene_ && scene_->displayRecord && piece < pieces_.size() ? &scene_->displayRecord->specials[piece]
                                                                        : nullptr;
    }
    // The character's model is now an instance of this one, its model matrix upright at its
    // position, as the draw state leaves it; the character's own, as the game's are, and taken
    // back when the model goes if the character still holds it.
    CharInst* Give(CharacterInstance* c)
    {
        CharInst* inst = Character_NewCharInst(&definition_, c);
        c->animation.instance = inst;
        for (int i = 0; i < 16; ++i)
            c->model[i] = i % 5 == 0 ? 1.0f : 0.0f;
        std::memcpy(c->model + 12, c->position, 3 * sizeof(float));
        given_.emplace_back(c, inst);
        return inst;
    }

private:
    std::vector<Piece> pieces_;
    std::string file_;
    RyGScene* scene_ = nullptr;
    CharacterResourceInfo info_{"pieces.ghg"};
    ResourceSlot slot_{};
    CharacterResource model_{&slot_, &info_};
    CharDefinition definition_;
    std::vector<std::pair<CharacterInstance*, CharInst*>> given_;
};

} // namespace chartest

class BodyPiecesScope {
public:
    // The piece stands this high above the character's feet.
    static constexpr float kPieceHeight = 0.6f;

    BodyPiecesScope()
    {
        gPieceServices = PieceServices{};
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

    bool Ok() const { return model_.Ok(); }
    // The character breaks into the model's one piece (shown on layer 0).
    void Give(CharacterInstance* c)
    {
        model_.Give(c);
        c->layerMask |= 0x1u;
    }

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
    chartest::PiecesModel model_{1, kPieceHeight, {{0, 0}}, 1};
};
