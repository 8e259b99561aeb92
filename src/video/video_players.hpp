#pragma once
// The external players of the second screen as child processes: started with an argument
// vector (no shell), watched and ended by the process id this program started, never by name.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace valdrix {

class TProcessusLecteur {
 public:
  TProcessusLecteur() = default;
  // Ends the player still running: it must not outlive the screen that started it.
  ~TProcessusLecteur();
  TProcessusLecteur(const TProcessusLecteur&) = delete;
  TProcessusLecteur& operator=(const TProcessusLecteur&) = delete;

  // Starts `programme` with `args`; false (and nothing running) when it could not be executed.
  // A player still running from before is ended first.
  bool Lancer(const std::filesystem::path& programme, const std::vector<std::string>& args);
  // Whether the player started is still running; reaps it when it ended.
  bool EnCours();
  // Ends the player started (the signal to end, then to kill after `delai` ms).
  void Terminer(int delaiMs = 1000);
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// The encrypted-video player: "ffplay" of the program's folder, else of PATH; empty when none.
std::filesystem::path CheminFfplay();

// Writes `contenu` to `fichier` readable by this user only (it holds the player's password).
bool EcrireFichierPrive(const std::filesystem::path& fichier, const std::string& contenu);

}  // namespace valdrix
