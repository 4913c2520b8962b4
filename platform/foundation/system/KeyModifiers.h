#pragma once

// Whether either Option (Alt) key is held at the moment of the call, from the
// keyboard state of the event layer; false while no keyboard state is known.
bool IsOptionKeyDown();
// Whether the Command key (the GUI key here) is held at the moment of the call.
bool IsCommandKeyDown();
