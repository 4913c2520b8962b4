#pragma once

#include "platform/foundation/strings/CString.h"

#include <cstdint>

namespace Tevra {

// The symbolic name of a Direct3D result code, or "Unknown error 0x%X".
CString TvrResultCodeName(int32_t result);

} // namespace Tevra
