#pragma once

// The game's answers to the shared magic and locomote gizmo code: may this
// character cast (normal or dark magic), cast this spell at a gizmo, act on
// its use prompt, and is a target refused; may it levitate locomote pieces.
// The game installs its objects at start-up (DovanGizmo::Install); until
// then the globals are null and the shared code answers no.

#include <cstdint>

struct CharacterInstance;
class GizmoBase;

class GizmoMagicInterface {
public:
    GizmoMagicInterface() = default;
    GizmoMagicInterface(const GizmoMagicInterface&) = delete;
    GizmoMagicInterface& operator=(const GizmoMagicInterface&) = delete;
    virtual ~GizmoMagicInterface() = default;
    virtual int32_t CanUseMagic(CharacterInstance*) { return 0; }
    virtual int32_t CanUseDarkMagic(CharacterInstance*) { return 0; }
    virtual int32_t AllowsSpellAt(CharacterInstance*, GizmoBase*) { return 0; }
    virtual int32_t WantsToAct(CharacterInstance*) { return 0; }
    virtual int32_t AcknowledgeAct(CharacterInstance*) { return 0; }
    virtual int32_t RefusesTarget(CharacterInstance*, GizmoBase*) { return 0; }
};
// The magic code's name for the same object.
using MagicAbilityInterface = GizmoMagicInterface;

class LocomoteInterface {
public:
    LocomoteInterface() = default;
    LocomoteInterface(const LocomoteInterface&) = delete;
    LocomoteInterface& operator=(const LocomoteInterface&) = delete;
    virtual ~LocomoteInterface() = default;
    virtual int32_t CanLevitate(CharacterInstance*) { return 0; }
};

// What the game's answers read of a character (and the gizmo asked about).
// The character code gathers it; the rules below are this game's.
struct DovanMagicFacts {
    uint32_t magicWord = 0;       // the definition's magic word (bit 23 normal magic)
    uint32_t magicWord2 = 0;      // the word after it (bit 22 dark magic)
    uint64_t spellMask = 0;       // the definition's spells
    uint32_t definitionFlags = 0; // 0x1800000: acts on its prompt only by ability
    uint8_t definitionByte173 = 0; // bit 4: the same
    bool player = false;
    uint8_t controlByte = 0;      // 2: driven by a script
    int32_t magicMode = 0;        // the game mode's magic word
    bool magicAllowed = true;     // the game's magic-allowed hook (true without one)
    int32_t selectedAction = -1;  // the action selected for magic, -1 none
    int32_t currentAction = -1;
    int32_t currentSpell = -1;    // bit of spellMask
    uint8_t stateByte4565 = 0;    // bit 5: no spell at gizmos
    uint32_t stateWord = 0;       // 0x80000: refuses targets
    uint64_t abilityMask = 0;     // bit 20: wants to act
    bool mayAct = false;          // may perform the 0x100000 ability
    bool spellExcluded = false;   // the gizmo's spell is one of the excluded two
    int8_t gizmoByte197 = -1;
    bool hasTargetHook = false;   // the game's target hook is installed
    int32_t targetHookAnswer = 0; // and its answer for the character's current target
};

// Fills the facts for a character (gizmo may be null); false when it cannot,
// and then every answer is 0.
extern bool (*gDovanMagicFacts)(CharacterInstance* character, GizmoBase* gizmo, DovanMagicFacts* facts);

// The six magic answers (slots 0 to 5) and the locomote answer over gathered facts.
int32_t DovanMagic_Answer(int32_t slot, const DovanMagicFacts& facts);
int32_t DovanLocomote_Answer(const DovanMagicFacts& facts);

class Dovan_GizmoMagicInterface : public GizmoMagicInterface {
public:
    int32_t CanUseMagic(CharacterInstance* c) override;
    int32_t CanUseDarkMagic(CharacterInstance* c) override;
    int32_t AllowsSpellAt(CharacterInstance* c, GizmoBase* gizmo) override;
    int32_t WantsToAct(CharacterInstance* c) override;
    int32_t AcknowledgeAct(CharacterInstance* c) override;
    int32_t RefusesTarget(CharacterInstance* c, GizmoBase* gizmo) override;
};
class Dovan_LocomoteInterface : public LocomoteInterface {
public:
    int32_t CanLevitate(CharacterInstance* c) override;
};

extern GizmoMagicInterface* gGizmoMagicInterface;
extern LocomoteInterface* gLocomoteInterface;
