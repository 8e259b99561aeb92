/*
 * Checks how a display tool is picked from a list of candidate commands. PATH is pointed at an
 * empty temporary folder, where nothing may be found or launched, and then fake tools are added to
 * it. The tools installed on the machine therefore have no effect on the result.
 */
#include "console/display_tools.hpp"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace valdrix {
namespace {

// PATH limited to one folder for the life of the object.
class PathTemporaire {
 public:
  explicit PathTemporaire(const std::string& dossier) {
    // The text is copied before setenv, which may invalidate the pointer that getenv returned.
    if (const char* ancien = std::getenv("PATH")) ancien_ = ancien;
    ::setenv("PATH", dossier.c_str(), 1);
  }
  ~PathTemporaire() { ::setenv("PATH", ancien_.c_str(), 1); }

 private:
  std::string ancien_;
};

void CreerExecutable(const std::filesystem::path& chemin) {
  // The temporary stream closes the file at the end of this statement, before its execute
  // permission is set.
  std::ofstream(chemin) << "#!/bin/sh\n";
  std::filesystem::permissions(chemin, std::filesystem::perms::owner_all);
}

TEST(CommandeAffichage, TheFirstInstalledToolIsChosenWithItsArguments) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  const std::filesystem::path racine = dossier.path().toStdString();
  // Declared after the folder, so PATH is restored before the folder is deleted.
  PathTemporaire path(racine.string());

  EXPECT_FALSE(PremiereCommandeDisponible(CommandesConfigurationEcran()));
  EXPECT_FALSE(PremiereCommandeDisponible(CommandesCommutationAffichage()));
  EXPECT_FALSE(LancerCommandeAffichage(CommandesCommutationAffichage()));

  // The preferred tool is created last, so creation order cannot explain why it is chosen.
  CreerExecutable(racine / "arandr");
  CreerExecutable(racine / "xrandr");
  CreerExecutable(racine / "xfce4-display-settings");
  const auto configuration = PremiereCommandeDisponible(CommandesConfigurationEcran());
  ASSERT_TRUE(configuration);
  EXPECT_EQ(configuration->sProgramme, (racine / "xfce4-display-settings").string());
  EXPECT_TRUE(configuration->lstArguments.empty());
  const auto commutation = PremiereCommandeDisponible(CommandesCommutationAffichage());
  ASSERT_TRUE(commutation);
  EXPECT_EQ(commutation->sProgramme, (racine / "xfce4-display-settings").string());
  // Both lists lead to the same program here; only the arguments tell a display switch from the
  // settings window.
  EXPECT_EQ(commutation->lstArguments, std::vector<std::string>{"--minimal"});
}

}  // namespace
}  // namespace valdrix
