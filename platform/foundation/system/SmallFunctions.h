#pragma once

#include "platform/foundation/system/GeometryTypes.h"

// Every callback handed to a system service passes through here, where the
// system's procedure-pointer constructors would be used.
template <typename Function>
Function MakeProcPtr(Function function)
{
    return function;
}

// The smallest rectangle that holds both, ignoring empty ones (a width or
// height that is neither below nor above 0, NaN included); the result pointer.
CGRect* UnionRects(CGRect* result, const CGRect& a, const CGRect& b);
