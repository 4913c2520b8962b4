#pragma once

#include "host/cf/MacTypes.h"

class CMacGame;

// The update check of the start-up chain (forced from the options dialog):
// stamps "SoftwareUpdatedLastChecked" when checks are on and the internet is
// reachable, or always when forced; then saves the settings. Always 0.
OSStatus RunSoftwareUpdateCheck(CMacGame& game, bool forced);
