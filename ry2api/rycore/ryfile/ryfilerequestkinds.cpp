#include "ry2api/rycore/ryfile/ryfilerequestkinds.h"

#include "platform/foundation/system/Pending.h"

RyFileRequest* RyFileRequest_Create(int32_t kind, const RyFileRequestParams* params, RyFileNotifier* notifier)
{
    (void)kind;
    (void)params;
    (void)notifier;
    PENDING("RyFileRequest_Create");
    return nullptr;
}

void RyFileRequestSubmit(RyFileRequest* request)
{
    (void)request;
    PENDING("RyFileRequestSubmit");
}

void* RyFileRequest_Result(RyFileRequest* request)
{
    (void)request;
    PENDING("RyFileRequest_Result");
    return nullptr;
}

uint32_t RyFileRequest_LoadedSize(RyFileRequest* request)
{
    (void)request;
    PENDING("RyFileRequest_LoadedSize");
    return 0;
}

void RyFileRequest_Delete(RyFileRequest* request)
{
    (void)request;
    PENDING("RyFileRequest_Delete");
}

void RyPakStreamReset() { PENDING("RyPakStreamReset"); }

void RyGHGSceneRelease(RYSCENE* scene)
{
    (void)scene;
    PENDING("RyGHGSceneRelease");
}
