#pragma once

// Points the set loader at the cutscene clip gizmos that name definitions of
// other levels.
void Cutscene_InstallGizmoHooks();
