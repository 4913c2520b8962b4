#include "game/actions/ActionTypes.h"

ActionType* gActionTypes = nullptr;
int32_t gActionTypeCount = 0;

const ActionType* ActionType_Get(int32_t id)
{
    if (!gActionTypes || id < 0 || id >= gActionTypeCount)
        return nullptr;
    return &gActionTypes[id];
}
