#include "cardkiosk/keyboard_reader.hpp"

#include <QKeyEvent>

#include <cctype>

namespace valdrix::cardkiosk {

namespace {
// A serial longer than this is not a card: the reader (or someone at the keyboard) went astray.
constexpr std::size_t LONGUEUR_MAX = 32;
}  // namespace

TLecteurClavier::TLecteurClavier(QObject* parent) : QObject(parent) {}

std::optional<std::string> TLecteurClavier::LireSerie() {
  if (lues_.empty()) return std::nullopt;
  std::string serie = std::move(lues_.front());
  lues_.pop_front();
  return serie;
}

bool TLecteurClavier::eventFilter(QObject* objet, QEvent* evenement) {
  if (evenement->type() != QEvent::KeyPress) return QObject::eventFilter(objet, evenement);
  const auto* touche = static_cast<QKeyEvent*>(evenement);
  if (touche->key() == Qt::Key_Return || touche->key() == Qt::Key_Enter) {
    if (saisie_.empty()) return false;
    lues_.push_back(std::move(saisie_));
    saisie_.clear();
    return true;
  }
  const QString texte = touche->text();
  if (texte.size() == 1 && texte[0].unicode() < 128 &&
      std::isxdigit(static_cast<unsigned char>(texte[0].unicode())) != 0) {
    if (saisie_.size() < LONGUEUR_MAX) {
      saisie_ += static_cast<char>(std::toupper(static_cast<unsigned char>(texte[0].unicode())));
    } else {
      saisie_.clear();
    }
    return true;
  }
  // Any other key breaks a serial being typed.
  saisie_.clear();
  return false;
}

}  // namespace valdrix::cardkiosk
