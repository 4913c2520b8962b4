#pragma once

// Points every gameplay unit's service table (barrels, cloaks, minecarts, ride
// seats, the super carry, ...) at the game's own routines; entries already set stay.
void ServiceTables_Install();
