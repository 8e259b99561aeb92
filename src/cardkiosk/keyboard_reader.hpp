#pragma once
// A keyboard-wedge reader: it types the card's serial as hexadecimal digits followed by Enter.
// Installed as an application-wide event filter, it takes those keys before any widget does
// and hands each typed serial to the next poll, once.

#include "cardkiosk/card_reader.hpp"

#include <QObject>

#include <deque>
#include <string>

namespace valdrix::cardkiosk {

class TLecteurClavier : public QObject, public CardReader {
  Q_OBJECT
 public:
  explicit TLecteurClavier(QObject* parent = nullptr);
  std::optional<std::string> LireSerie() override;

 protected:
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  std::string saisie_;
  std::deque<std::string> lues_;
};

}  // namespace valdrix::cardkiosk
