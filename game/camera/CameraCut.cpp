// The scripted camera cut's entry points, handed to whichever player is installed.

#include "game/camera/CameraCut.h"

CameraCutState gCameraCut;
CameraCutServices gCameraCutServices;

void CameraCut_Start(const CameraCutRequest* request)
{
    if (gCameraCutServices.start)
        gCameraCutServices.start(request);
}

void DynamicCamCut_Start(const DynamicCutRequest* request)
{
    if (request && gCameraCutServices.startDynamic)
        gCameraCutServices.startDynamic(request);
}
