/*
 * Turns the command line or the environment into a reader choice, then builds that reader. The
 * first "--lecteur" decides alone, even when its value is invalid, and the environment counts only
 * when no such argument exists.
 */
#include "cardkiosk/reader_choice.hpp"

#include "cardkiosk/keyboard_reader.hpp"

#include <QCoreApplication>

#include <cstdlib>

namespace valdrix::cardkiosk {

namespace {

std::optional<ChoixLecteur> Valeur(const std::string& v) {
  if (v == "clavier") return ChoixLecteur{true, {}};
  if (v == "pcsc") return ChoixLecteur{false, {}};
  // "pcsc:abc" gives the name "abc"; "pcsc:" gives an empty name, the same choice as "pcsc".
  if (v.rfind("pcsc:", 0) == 0) return ChoixLecteur{false, v.substr(5)};
  return std::nullopt;
}

}  // namespace

std::optional<ChoixLecteur> LireChoixLecteur(const std::vector<std::string>& arguments) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--lecteur") {
      if (i + 1 >= arguments.size()) return std::nullopt;
      return Valeur(arguments[i + 1]);
    }
    if (arguments[i].rfind("--lecteur=", 0) == 0) return Valeur(arguments[i].substr(10));
  }
  // A variable set to an empty text counts as unset.
  if (const char* env = std::getenv("VALDRIX_LECTEUR"); env && *env) return Valeur(env);
  return ChoixLecteur{};
}

// The wedge lives as long as the application; the kiosk window holds it by this pointer only.
class LecteurClavierApplication : public CardReader {
 public:
  // Needs an existing application, which becomes the filter's parent and deletes it; this class
  // must not.
  LecteurClavierApplication() : filtre_(new TLecteurClavier(QCoreApplication::instance())) {
    QCoreApplication::instance()->installEventFilter(filtre_);
  }
  std::optional<std::string> LireSerie() override { return filtre_->LireSerie(); }

 private:
  TLecteurClavier* filtre_;
};

std::unique_ptr<CardReader> CreerLecteur(const ChoixLecteur& choix) {
  if (choix.bClavier) return std::make_unique<LecteurClavierApplication>();
  return LecteurPcsc(choix.sNomPcsc);
}

}  // namespace valdrix::cardkiosk
