/*
 * Looks up an area's index by name and reads its saved completion; unknown names give 0.
 */
#include "game/progress/ProgressQueries.h"

#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"

int32_t Progress_IsAreaCompleteByName(const char* name)
{
    int32_t index = -1;
    return Area_FindByName(name, &index) ? AreaSave_IsComplete(index) : 0;
}
