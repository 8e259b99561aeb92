/*
 * Checks which Firebird client file is chosen from a folder, then loads the system client together
 * with the SOCI backend factory.
 */
#include "db/client_library.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace valdrix {
namespace {

TEST(BibliothequeClient, TheProgramFolderClientComesFirst) {
  const auto dossier = std::filesystem::temp_directory_path() /
                       ("valdrix-client-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dossier);
  // The folder exists but is still empty, so the choice is an empty path; once the file is
  // written, the same call gives its full path.
  EXPECT_TRUE(ChoisirBibliothequeClient(dossier).empty());
  std::ofstream(dossier / "libfbclient.so") << "client";
  EXPECT_EQ(ChoisirBibliothequeClient(dossier), dossier / "libfbclient.so");
  std::filesystem::remove_all(dossier);
}

TEST(BibliothequeClient, LoadsTheSystemClientAndTheSociBackendOnIt) {
  const ClientFirebird& client = ChargerClientFirebird();
  EXPECT_NE(client.maitre, nullptr);
  EXPECT_NE(client.fabriqueSoci, nullptr);
  EXPECT_NE(client.isc_event_block, nullptr);
  EXPECT_NE(client.sChemin.find("libfbclient"), std::string::npos) << client.sChemin;
  // Loaded once for the process.
  EXPECT_EQ(&ChargerClientFirebird(), &client);
}

}  // namespace
}  // namespace valdrix
