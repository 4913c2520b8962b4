#include "ry2api/rysound3/rysoundsystem.h"

#include "platform/foundation/system/Pending.h"

void RySoundInit(int32_t, ...) { PENDING("RySoundInit"); }
void RySoundPauseAll() { PENDING("RySoundPauseAll"); }
void RySoundResumeAll() { PENDING("RySoundResumeAll"); }
void RySfxUpdate() { PENDING("RySfxUpdate"); }
void RyCaptureFrame() { PENDING("RyCaptureFrame"); }
void RyCapturePrepare() { PENDING("RyCapturePrepare"); }

RySoundParamTable RySoundParams;
void RySoundThreadWake() { PENDING("RySoundThreadWake"); }
void RySoundOutputUpdate() { PENDING("RySoundOutputUpdate"); }
