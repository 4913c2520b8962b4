// Owner: M3
#pragma once

#include "host/cf/MacTypes.h"

// The options dialog: its panels and their controls.
class COptionsDialog {
public:
    COptionsDialog();
    virtual ~COptionsDialog();
    COptionsDialog(const COptionsDialog&) = delete;
    COptionsDialog& operator=(const COptionsDialog&) = delete;

    // Runs the dialog modally; the button chosen (kOptionsDialogCancel when cancelled).
    virtual SInt32 RunModal();
};

inline constexpr SInt32 kOptionsDialogOK = 1;
inline constexpr SInt32 kOptionsDialogCancel = 2;
