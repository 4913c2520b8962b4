#pragma once

#include "platform/foundation/strings/CString.h"

class CMacGame;

// The language index the game runs in as decimal text: "11" in a
// Japanese-only build, the preferred localisation when the game follows the
// system ('bloc'), else the stored "Language", else "0".
CString ReadLanguageSetting(CMacGame& game);
