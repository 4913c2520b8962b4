// The prowler's death as its pieces show it: a blow that kills breaks the
// body apart, its pieces fly out from where it stood, land on the floor and
// are gone some seconds after.
#pragma once

struct CharacterInstance;

namespace probe {

// Each frame from the prowler's death on (it may be gone from the level's
// characters by then: its last record is passed).
void ArenaPiecesWatch(const CharacterInstance* prowler);
// Prints what the pieces did.
void ArenaPiecesReport();

} // namespace probe
