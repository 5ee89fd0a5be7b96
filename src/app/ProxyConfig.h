#pragma once

#include "platform/net/ProxySettings.h"

class ConfigStore;

// The proxy settings in the configuration (the PROXY.* keys).

// Reads the six keys; a port that is not a whole number reads as 8080.
ProxySettings ReadProxySettings(const ConfigStore& config);
// Writes them in the order PROXY.SERVER, .USER, .PASS, .PORT (as a whole
// number), .SHOW, .USE.
void WriteProxySettings(ConfigStore& config, const ProxySettings& settings);
