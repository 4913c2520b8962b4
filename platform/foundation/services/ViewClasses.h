#pragma once

#include "platform/foundation/strings/CString.h"

// The program wraps views in its own control objects: for each view class
// identifier a factory makes the control object for a view of that class.
// Classes of the program's own name a base class; they are registered as
// subclasses, so views of that kind can be made.

using ViewObjectRef = struct OpaqueViewObject*;
// Makes the control object for a view; a status.
using ViewClassFactory = OSStatus (*)(ViewObjectRef view, void** controlOut);

// Replaces an earlier factory for the same identifier. With a base class the
// class is registered as a subclass of it; the result is that registration's
// status, otherwise 0.
OSStatus RegisterViewClass(CFStringRef baseClassID, CFStringRef classID, ViewClassFactory factory);
// The factory of a class, identifiers compared without regard to case; null
// when none is registered.
ViewClassFactory FindViewClassFactory(const CString& classID);
// The base a subclass was registered with; empty for system classes and
// unknown identifiers.
CString GetViewClassBase(const CString& classID);
// Forgets every registration (tests).
void ResetViewClasses();
