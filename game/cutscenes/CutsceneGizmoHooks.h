#pragma once

// Points the cutscene clip gizmos' hook table at the cutscene system, and
// the set loader at the gizmos that name definitions of other levels.
void Cutscene_InstallGizmoHooks();
