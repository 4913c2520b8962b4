#pragma once

#include "Pellum/IUnknown.h"

// The emulation's class factory: a new emulated COM object for a class id,
// holding one reference, or null. It creates objects only while the system
// object's class-factory flag is set.
void* TvrClassFactory(const GUID* classID);
