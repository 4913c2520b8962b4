#pragma once

// "IfPlatform" and "EndIfPlatform" of the framework's configuration files: a
// section whose platform list names no platform of this build is skipped up
// to its "EndIfPlatform".

struct RyParser;

void Config_IfPlatformCommand(RyParser* parser);
void Config_EndIfPlatformCommand(RyParser* parser);
