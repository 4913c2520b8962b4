#pragma once

#include "physics/Controller.h"

// A limp character's bones, joints and cloths (controller type 2).
class KineRagDoll : public Controller {
public:
    int32_t GetType() override { return 2; }
    const char* GetName() override { return "RagDoll"; }

    // True while the first status byte is set and the second and third are clear.
    bool IsSimulating() const { return status[0] && !status[1] && !status[2]; }

    uint8_t status[3] = {};
};
