#pragma once

// The tyre squeal of a vehicle-type character.

struct CharacterInstance;

// The tyre squeal's volume for the frame's yaw rate (units a second); -1 when the
// vehicle does not squeal at all (not the plain vehicle mode, riding, a computer driver).
float Vehicle_SquealLevel(const CharacterInstance* character, float yawRate);
