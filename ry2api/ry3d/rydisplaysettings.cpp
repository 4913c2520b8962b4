#include "ry2api/ry3d/rydisplaysettings.h"

RyDisplaySettings ryDisplayCurrent;
RyDisplaySettings ryDisplaySettings;

void RyDisplaySettings_Refresh(RyDisplaySettings* settings)
{
    if (settings)
        *settings = ryDisplayCurrent;
}
