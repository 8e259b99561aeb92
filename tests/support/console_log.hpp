#pragma once
// The console log's lines, kept while the object lives, for tests that check what was logged.

#include "base/log.hpp"

#include <mutex>
#include <string>
#include <vector>

namespace valdrix::test {

class JournalConsole {
 public:
  JournalConsole() {
    InstallerSortieConsole([this](const std::string& ligne) {
      std::lock_guard verrou(verrou_);
      lignes_.push_back(ligne);
    });
  }
  ~JournalConsole() { InstallerSortieConsole(nullptr); }
  JournalConsole(const JournalConsole&) = delete;
  JournalConsole& operator=(const JournalConsole&) = delete;

  // How many lines hold `texte`.
  int Compter(const std::string& texte) const {
    std::lock_guard verrou(verrou_);
    int n = 0;
    for (const auto& l : lignes_) n += l.find(texte) != std::string::npos ? 1 : 0;
    return n;
  }

 private:
  mutable std::mutex verrou_;
  std::vector<std::string> lignes_;
};

}  // namespace valdrix::test
