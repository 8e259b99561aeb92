#pragma once
#include "base/config.hpp"

#include <chrono>
#include <string>

namespace valdrix {

// The machine's public IPv4 address as the configured echo services see it; empty when unknown.
// Asks the echo service once, then one page of the two echo sites up to ten times, waiting
// `pause` between attempts. Blocks for up to about 45 seconds when nothing answers.
std::string TrouverIPExterne(const TEnr_Interface& config,
                             std::chrono::milliseconds pause = std::chrono::milliseconds(500));

}  // namespace valdrix
