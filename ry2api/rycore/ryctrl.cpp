#include "ry2api/rycore/ryctrl.h"

int RyCtrlIsActionBound(RyPadInputContext* context, int32_t action, int toPort, int32_t index)
{
    RyPadInputContext* c = context ? context : RyPadContext;
    if (!c || action < 0 || action >= RY_PAD_CONTROLS || index < 0)
        return 0;
    if (toPort) {
        if (index >= RY_PAD_PORT_COUNT)
            return 0;
        return c->portMappings[index].entries[action].kind != NOTSET;
    }
    if (index >= RY_PAD_SLOTS)
        return 0;
    return c->devices[index].mapping.entries[action].kind != NOTSET;
}

int RyPadRefresh(RyPadRecord* record, int)
{
    if (!record)
        return 0;
    // The frame update reads every device into its own record once a frame;
    // a second read within the frame would turn this frame's presses into
    // holds, so the record already is the device's current state. The active
    // bit is set only while the device is connected and feeds an active port.
    return (record->flags & RY_PAD_FLAG_ACTIVE) ? 1 : 0;
}

int32_t RyPadHasKnownLayout(int32_t device, int32_t)
{
    if (RyPadIsKeyboard(device))
        return 1;
    if (!RyPadContext || device < 0 || device >= RY_PAD_SLOTS)
        return 0;
    // A device without a product id has no profile (an empty user row would match it).
    if (RyPadDeviceProductId(RyPadContext->devices[device]) == 0)
        return 0;
    return RyPadFindDescription(RyPadContext, 6, device, -1) ? 1 : 0;
}
