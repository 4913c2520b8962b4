/*
 * Gathers the current mode and the mode list of the current display module as plain shapes and
 * leaves the choice to ChooseDisplayModeFrom, which works on that data alone.
 */
#include "platform/media/display/ChooseDisplayMode.h"

#include "platform/foundation/system/SmallServices.h"
#include "platform/media/display/DisplayManager.h"

#include <vector>

namespace {

// The shape takes height before width, the reverse of the parameter order of ChooseDisplayMode.
DisplayModeShape ShapeOf(const DisplayModeRecord& record)
{
    return DisplayModeShape{uint32_t(record.height), uint32_t(record.width), uint32_t(record.depth)};
}

} // namespace

bool ChooseDisplayMode(uint32_t& width, uint32_t& height, uint32_t depth, uint32_t minimumWidth,
                       uint32_t minimumHeight)
{
    CDMModule* module = CDisplayManager::GetCurrentModule();
    if (!module)
        return false;
    DisplayModeRecord current;
    // Without a current mode there is no shape to fit to, so width and height stay unchanged.
    if (module->GetCurrentMode(current) != 0)
        return false;
    std::vector<DisplayModeShape> modes;
    const uint32_t count = module->GetModeCount();
    for (uint32_t index = 0; index < count; ++index) {
        DisplayModeRecord record;
        if (module->GetMode(index, record))
            modes.push_back(ShapeOf(record));
    }
    return ChooseDisplayModeFrom(ShapeOf(current), modes, width, height, depth, minimumWidth, minimumHeight);
}
