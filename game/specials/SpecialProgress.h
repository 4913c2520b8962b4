#pragma once

// The saved state of a level's numbered specials: one small record per
// special, of four kinds chosen by its animated and save-matrix flags, held
// by use number in a progress object.

#include "game/progress/ProgressStore.h"

#include <cstdint>

class KuboSpecial;
struct SpecialSystem;

enum KuboSpecialProgressKind : uint8_t {
    kSpecialProgressNoAnimNoMatrix = 0,
    kSpecialProgressNoAnimMatrix = 1,
    kSpecialProgressAnimNoMatrix = 2,
    kSpecialProgressAnimMatrix = 3,
};

class KuboSpecialProgress : public Serialisable {
public:
    explicit KuboSpecialProgress(KuboSpecialProgressKind kind) : kind(kind) {}
    void Serialise(EdStream* stream) override;
    virtual void Restore(KuboSpecial* special);
    virtual void Capture(KuboSpecial* special);
    virtual void CaptureStart(KuboSpecial* special);

    bool HasAnim() const { return kind >= kSpecialProgressAnimNoMatrix; }
    bool HasMatrix() const { return kind == kSpecialProgressNoAnimMatrix || kind == kSpecialProgressAnimMatrix; }
    // The packed state byte as written.
    uint8_t PackedState() const;
    void UnpackState(uint8_t packed);

    KuboSpecialProgressKind kind;
    uint8_t bits[8] = {}; // 0 wake, 1 visible, 2 enabled, 3 simulated, 4 playing, 5 lead-in, 6 loop, 7 held
    uint16_t animTime = 0;
    uint16_t animSpeed = 0;
    uint16_t alpha = 0;
    float matrix[12] = {};
    // Set when a short save stream ended before this record: restoring it
    // gives the start state; a capture clears it.
    bool atStart = false;
};

KuboSpecialProgress* KuboSpecialProgress_Create(KuboSpecialProgressKind kind);
KuboSpecialProgressKind KuboSpecialProgress_KindOf(const KuboSpecial* special);

class SpecialSystemProgress {
public:
    virtual ~SpecialSystemProgress();
    // Writes or reads the record count and every present record; reading
    // with a count other than this object's applies nothing and returns false
    // (the caller skips the rest of the level's record). A stream that ends
    // partway leaves the unread records to restore to their start state.
    bool Serialise(EdStream* stream);

    int32_t recordCount = 0;
    KuboSpecialProgress** records = nullptr;
};

SpecialSystemProgress* SpecialSystem_CreateProgress(SpecialSystem* system);
void SpecialSystem_SaveProgress(SpecialSystem* system, SpecialSystemProgress* progress);
void SpecialSystem_CaptureStart(SpecialSystem* system, SpecialSystemProgress* progress);
void SpecialSystem_RestoreAll(SpecialSystem* system, SpecialSystemProgress* progress);
