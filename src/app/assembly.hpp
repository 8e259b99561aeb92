#pragma once
#include "host/program.hpp"

namespace valdrix {

// Builds the server's subsystems: the place where each subsystem plugs into the life cycle.
SousSystemes AssemblerSousSystemes(const ContexteProgramme& contexte);

}  // namespace valdrix
