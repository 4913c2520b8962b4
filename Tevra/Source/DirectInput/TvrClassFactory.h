#pragma once

#include "Pellum/IUnknown.h"

// The emulation's class factory: a new emulated COM object for an interface
// id, holding one reference, or null for an id it does not know. The
// DirectPlay objects are made only while the system is ready; DirectSound
// always.
void* TvrClassFactory(const GUID* id);
// The system object's ready flag (set while the system object exists).
void TvrSetClassFactoryReady(bool ready);
bool TvrGetClassFactoryReady();
