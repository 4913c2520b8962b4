#pragma once

// Symbolic names of Direct3D enumeration values for diagnostic text; a value
// not known gives a fallback showing it in hexadecimal.

#include "Tevra/Source/Direct3D/TvrResultCodeName.h"

namespace Tevra {

CString TvrParameterTypeName(int32_t value);
CString TvrParameterClassName(int32_t value);
CString TvrRegisterSetName(int32_t value);
CString TvrDeclTypeName(int32_t value);
CString TvrDeclMethodName(int32_t value);
CString TvrDeclUsageName(int32_t value);
CString TvrPrimitiveTypeName(int32_t value);
CString TvrSamplerStateName(int32_t value);
CString TvrRenderStateName(int32_t value);

} // namespace Tevra
