#pragma once
// The kiosks' modal message: large white text on the kiosk's dark blue, an "OK" button, closing
// itself (as cancelled) after a given number of seconds when that number is above 0.

#include <QDialog>
#include <QString>

class QLabel;
class QTimer;

namespace valdrix::cardkiosk {

class TfrmMessage : public QDialog {
  Q_OBJECT
 public:
  TfrmMessage(const QString& titre, const QString& message, int duree, QWidget* parent);
  QString Texte() const;

 private:
  QLabel* lblMessage_;
  QTimer* timFermeture_;
};

// Shows the message and waits until it is closed. `titre` is translation 1331.
void AfficherMessage(QWidget* parent, const QString& message, int duree);

}  // namespace valdrix::cardkiosk
