#pragma once
// entrylog's pictures, drawn at the size they are shown (no picture files to ship), and the
// label that reacts to a touch: the kiosk's buttons and the lines' click areas are labels.

#include <QLabel>
#include <QPixmap>
#include <QSize>

namespace valdrix::accessview {

enum class Pictogramme { Retour, Fermer, Quitter, SansPhoto };

QPixmap ImagePictogramme(Pictogramme quoi, QSize taille);

class TZoneClic : public QLabel {
  Q_OBJECT
 public:
  TZoneClic(const QString& nom, QWidget* parent);

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* evenement) override;
};

}  // namespace valdrix::accessview
