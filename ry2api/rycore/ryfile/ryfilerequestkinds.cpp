/*
 * Makes file requests from a kind number and a parameter block, and gets the results back out
 * without the caller knowing the concrete classes. The usual path is create, submit, wait for the
 * done state, take the result, delete. Submission, removal and the stream reset work on the one
 * shared RyRequestQueue.
 */
#include "ry2api/rycore/ryfile/ryfilerequestkinds.h"

#include "ry2api/ry3d/rytexture.h"

namespace {

// The context's words are the addresses of its arena cursor and end words;
// without both there is no arena.
uint8_t** Word(const RyFileRequestParams* params, int i)
{
    if (!params->words[0] || !params->words[1])
        return nullptr;
    return reinterpret_cast<uint8_t**>(params->words[i]);
}

} // namespace

RyFileRequest* RyFileRequest_Create(int32_t kind, const RyFileRequestParams* params, RyFileNotifier* notifier)
{
    if (!params || !params->path)
        return nullptr;
    // Both names are needed to read from a pak; with just one of them the request falls back to
    // the plain path.
    const bool inPak = params->subPak && params->relative;
    const char* path = params->path;
    uint8_t** cursor = Word(params, 0);
    uint8_t** end = Word(params, 1);
    switch (kind) {
    // Scene and pak requests have no pak entry form, so they use path even when a sub-pak is
    // given.
    case RY_FILE_REQUEST_GSCENE:
        return new RyGSceneFileRequest(path, cursor, end, notifier);
    case RY_FILE_REQUEST_GHG:
        return inPak ? new RyGHGFileRequest(params->subPak, params->relative, cursor, end, notifier)
                     : new RyGHGFileRequest(path, cursor, end, notifier);
    case RY_FILE_REQUEST_KINE_BLOCK:
        return inPak ? new KineBlockFileRequest(params->subPak, params->relative, cursor, end, notifier)
                     : new KineBlockFileRequest(path, cursor, end, notifier);
    // The general parameters take on their animation meaning here: animKind is the compression,
    // animParameter the unpacked size and additive the unpack now flag.
    case RY_FILE_REQUEST_ANIM:
        return inPak ? new RyAnimFileRequest(params->subPak, params->relative, cursor, end, params->animKind,
                                             params->animParameter, params->additive, notifier)
                     : new RyAnimFileRequest(path, cursor, end, params->animKind, params->animParameter,
                                             params->additive, notifier);
    case RY_FILE_REQUEST_PAK:
        return new PakFileRequest(path, cursor, end, notifier);
    case RY_FILE_REQUEST_TEXTURE:
        return inPak ? new RyTextureFileRequest(params->subPak, params->relative, cursor, end, notifier)
                     : new RyTextureFileRequest(path, cursor, end, notifier);
    default:
        return nullptr;
    }
}

void RyFileRequestSubmit(RyFileRequest* request)
{
    // Calls the overload that takes a queue, not itself.
    RyFileRequestSubmit(&RyRequestQueue, request);
}

void* RyFileRequest_Result(RyFileRequest* request)
{
    // Result fields may still be changing until the request is done, so nothing is read from them
    // before that.
    if (!request || request->state != RY_REQUEST_DONE)
        return nullptr;
    if (auto* r = dynamic_cast<RyGSceneFileRequest*>(request))
        return r->scene;
    if (auto* r = dynamic_cast<RyGHGFileRequest*>(request))
        return r->scene;
    if (auto* r = dynamic_cast<KineBlockFileRequest*>(request))
        return r->block;
    // A heap block passes to the caller, who must free it, and a second call then returns null. An
    // arena block stays recorded in the request and can be asked for again.
    if (auto* r = dynamic_cast<RyAnimFileRequest*>(request))
        return r->resultOnHeap ? r->TakeResult() : r->result;
    if (auto* r = dynamic_cast<PakFileRequest*>(request))
        return r->pak;
    // The request holds a texture id rather than a pointer, so it is looked up at this point.
    if (auto* r = dynamic_cast<RyTextureFileRequest*>(request))
        return RyTexFromHandle(r->textureId);
    return nullptr;
}

uint32_t RyFileRequest_LoadedSize(RyFileRequest* request)
{
    return request ? request->GetBytesUsed() : 0;
}

void RyFileRequest_Delete(RyFileRequest* request)
{
    // A request deleted before it was served leaves the queue first.
    RyFileRequestQueueRemove(&RyRequestQueue, request);
    delete request;
}

void RyPakStreamReset()
{
    RyPakStreamReset(&RyRequestQueue);
}
