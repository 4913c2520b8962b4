// Owner: M3
#pragma once

#include "host/cf/MacTypes.h"

// The options dialog as the shell runs it.
class COptionsDialog {
public:
    COptionsDialog() = default;
    virtual ~COptionsDialog();
    COptionsDialog(const COptionsDialog&) = delete;
    COptionsDialog& operator=(const COptionsDialog&) = delete;

    // Runs the dialog modally; true when the game is to start.
    virtual bool RunDialog() = 0;
};
