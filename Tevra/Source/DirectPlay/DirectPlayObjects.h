#pragma once

#include "Pellum/IUnknown.h"

// The DirectPlay objects the class factory makes, each without a reference;
// null until the DirectPlay emulation provides them. The DirectPlay 4 and
// lobby objects take the interface id that chose wide or single-byte strings.
Pellum::IUnknown* TvrCreateDirectPlay(const GUID& id);
Pellum::IUnknown* TvrCreateDirectPlayLobby(const GUID& id);
Pellum::IUnknown* TvrCreateDirectPlay8Client();
Pellum::IUnknown* TvrCreateDirectPlay8Address();
Pellum::IUnknown* TvrCreateDirectPlay8Server();
