#pragma once
// The server with its operator console: Qt owns the main thread and shows the core, which runs
// on a thread of its own.

#include "base/single_instance.hpp"
#include "host/program.hpp"

namespace valdrix {

// Runs the server with the console until the operator closes it; `fabrique` builds the
// subsystems. The return value is the process's exit code.
int ExecuterConsole(int& argc, char** argv, const VerrouInstance& verrou,
                    const Programme::Fabrique& fabrique);

}  // namespace valdrix
