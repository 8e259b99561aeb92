#pragma once
// The desktop's own display tools, which stand in for the display settings applet and the
// display switch: the console starts the first one installed and relies on nothing it does.

#include <optional>
#include <string>
#include <vector>

namespace valdrix {

struct CommandeAffichage {
  std::string sProgramme;  // name looked up on PATH
  std::vector<std::string> lstArguments;
};

// Display settings of the common desktops, most specific first.
const std::vector<CommandeAffichage>& CommandesConfigurationEcran();
// Quick switch between the connected monitors; xrandr --auto lights every connected output.
const std::vector<CommandeAffichage>& CommandesCommutationAffichage();

// The first candidate whose program is on PATH, with the program's full path.
std::optional<CommandeAffichage> PremiereCommandeDisponible(
    const std::vector<CommandeAffichage>& candidats);

// Starts the first available candidate. False when none is installed or it could not start.
bool LancerCommandeAffichage(const std::vector<CommandeAffichage>& candidats);

}  // namespace valdrix
