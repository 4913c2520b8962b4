// Command-key shortcuts of the menu bar: a key pressed with the Command
// (GUI) key that stands for an enabled item sends the item's command, marked
// as coming from the menu.
#include "platform/shell/ApplicationEvents.h"

#include "host/menus/MenuBar.h"

#include <SDL2/SDL.h>

namespace ev = host::events;

namespace {

OSStatus MenuKeyHandler(const ev::LoopEvent& event, void*)
{
    if (event.sdl.type != SDL_KEYDOWN || !(event.sdl.key.keysym.mod & KMOD_GUI))
        return ev::kEventNotHandledErr;
    const SDL_Keycode key = event.sdl.key.keysym.sym;
    if (key <= 0 || key > 0x7E)
        return ev::kEventNotHandledErr;
    HICommand command;
    if (!host::menus::MenuKey(char(key), &command.menu.menuRef, &command.menu.menuItemIndex))
        return ev::kEventNotHandledErr;
    command.attributes = kHICommandFromMenu;
    command.commandID = host::menus::GetMenuItemCommandID(command.menu.menuRef, command.menu.menuItemIndex);
    return ProcessHICommand(command);
}

} // namespace

void InstallMenuKeyHandler()
{
    static ev::HandlerId installed = 0;
    if (installed)
        return;
    static const ev::EventTypeSpec keys[] = {{ev::kEventClassKeyboard, ev::kEventRawKeyDown}};
    installed = ev::InstallEventHandler(keys, 1, &MenuKeyHandler, nullptr);
}
