#pragma once

// Sets the kill-zone query up for the frame: its range (never below 0) and
// the first view camera's position as its centre; not ready without a camera.
void Framework_ZoneQuerySetup(float range);
