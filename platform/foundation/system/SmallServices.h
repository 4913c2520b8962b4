#pragma once

#include "platform/foundation/strings/CString.h"

#include <cstdint>
#include <vector>

// The running application's four-character signature (the bundle's
// "CFBundleSignature"); '????' when it cannot be read.
OSType GetProcessSignature();

// What display mode choice reads of a mode.
struct DisplayModeShape {
    uint32_t height;
    uint32_t width;
    uint32_t depth;  // bits per pixel
};

// Fits width and height to the shape of the display's current mode: when the
// current mode's aspect ratio differs from width / height by 0.05 or more,
// the mode of that ratio (within 0.05), at least the minimum size and of the
// depth asked for, whose pixel count is nearest to width * height, is taken
// (the first of equals). True when width and height were changed.
bool ChooseDisplayModeFrom(const DisplayModeShape& current, const std::vector<DisplayModeShape>& modes,
                           uint32_t& width, uint32_t& height, uint32_t depth, uint32_t minimumWidth,
                           uint32_t minimumHeight);
// ChooseDisplayMode, the same over the display manager's current module, is
// the display manager's (platform/media/display/ChooseDisplayMode.h).

// The software-update record of the update check: its entries (three texts
// each) and one further text, all empty when made.
class CSoftwareUpdate {
public:
    struct Entry {
        CString first;
        CString second;
        CString third;
    };

    CSoftwareUpdate();
    virtual ~CSoftwareUpdate();

    std::vector<Entry> entries;
    CString text;
};
