#pragma once

// The save core as the save-request routines of the render core see it: the
// operation words, the allowed bits, the progress words, the load buffers and
// four of its queries.

#include <cstdint>

namespace RySaveSystem {

struct RySaveRequest;

class RySaveCore_pc {
public:
    virtual ~RySaveCore_pc();
    // The platform core is always available.
    virtual uint8_t IsAvailable();
    // Called after the current operation was set to an operation.
    virtual uint32_t OnOperationChanged();
    // True when loaded data begin with a 12-byte header (its third word the checksum).
    virtual bool HasHeader();
    // The checksum a load of the request must have.
    virtual uint32_t ExpectedChecksum(const RySaveRequest* request);

    int32_t pendingOperation = -1;
    int32_t currentOperation = -1; // 0 to 3; -1 none
    uint32_t allowedBits = 0;      // bit n: operation n may go on
    uint32_t operationBits = 0;    // bit n cleared when operation n finishes
    uint32_t progress[2] = {};
    uint8_t* destination = nullptr;
    uint8_t* data = nullptr;
    uint32_t dataCapacity = 0; // bytes the data buffer holds, header included
};

// A request the core is working through; size is the data size of a load.
struct RySaveRequest {
    int32_t code;
    int32_t size;
};

} // namespace RySaveSystem
