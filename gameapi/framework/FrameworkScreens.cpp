#include "gameapi/framework/FrameworkScreens.h"

#include "gameapi/gui/MenuText.h"
#include "ry2api/ry3d/ryframewords.h"

void FrameworkThing_DrawScreen(int32_t paused)
{
    RyRenderStage.current = kFrameworkScreenRenderStage;
    Menu_Draw(paused);
}
