#pragma once
// crowdgate's pictures, drawn at the size they are shown so that they stay sharp on any screen:
// big shapes and letters, readable from a metre away. No picture files to ship.

#include <QLabel>
#include <QPixmap>
#include <QSize>

namespace valdrix::groupgate {

enum class Pictogramme { Retour, Configuration, Quitter, Effacer };

QPixmap ImageSens(bool entree, bool actif, QSize taille);
QPixmap ImageClavier(QSize taille);
QPixmap ImageCompteur(QSize taille);
QPixmap ImagePictogramme(Pictogramme quoi, QSize taille);
QPixmap ImageGauche(QSize taille);
// The member without a photo: a silhouette.
QPixmap ImageSansPhoto(QSize taille);

// A picture that reacts to a touch, as the kiosk's buttons are pictures.
class TImageBouton : public QLabel {
  Q_OBJECT
 public:
  explicit TImageBouton(const char* nom, QWidget* parent);

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* evenement) override;
};

}  // namespace valdrix::groupgate
