/*
 * Walks an ordered list of programs and starts the first one found on PATH, so the order inside
 * each list is the order of preference.
 */
#include "console/display_tools.hpp"

#include "base/system.hpp"

namespace valdrix {

const std::vector<CommandeAffichage>& CommandesConfigurationEcran() {
  static const std::vector<CommandeAffichage> commandes = {
      {"gnome-control-center", {"display"}},
      {"systemsettings", {"kcm_kscreen"}},
      {"kcmshell6", {"kcm_kscreen"}},
      {"kcmshell5", {"kcm_kscreen"}},
      {"xfce4-display-settings", {}},
      {"lxqt-config-monitor", {}},
      {"arandr", {}},
      {"lxrandr", {}},
  };
  return commandes;
}

const std::vector<CommandeAffichage>& CommandesCommutationAffichage() {
  static const std::vector<CommandeAffichage> commandes = {
      {"xfce4-display-settings", {"--minimal"}},
      {"xrandr", {"--auto"}},
  };
  return commandes;
}

std::optional<CommandeAffichage> PremiereCommandeDisponible(
    const std::vector<CommandeAffichage>& candidats) {
  for (const auto& candidat : candidats) {
    // An empty path means the program was not found, and the search goes on. The result pairs the
    // full path with the candidate's own arguments.
    std::string chemin = TrouverDansPath(candidat.sProgramme);
    if (!chemin.empty()) return CommandeAffichage{std::move(chemin), candidat.lstArguments};
  }
  return std::nullopt;
}

bool LancerCommandeAffichage(const std::vector<CommandeAffichage>& candidats) {
  const auto commande = PremiereCommandeDisponible(candidats);
  // Only the chosen candidate is tried: if it fails to start, the later ones are not.
  return commande && LancerProgramme(commande->sProgramme, commande->lstArguments);
}

}  // namespace valdrix
