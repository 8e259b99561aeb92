#pragma once
// crowdgate's window: a group leader's card opens the account panel, where the direction and
// the number of people are chosen and validated; staff also get the sensor's dialog and quit.

#include "cardkiosk/kiosk_window.hpp"
#include "groupgate/group_recording.hpp"

#include <QPixmap>

class QLabel;
class QPushButton;

namespace valdrix::groupgate {

class TImageBouton;

class TfrmPrincipale : public cardkiosk::TfrmKiosqueCarte {
  Q_OBJECT
 public:
  TfrmPrincipale(cardkiosk::TOptionsKiosque options, std::unique_ptr<cardkiosk::CardReader> lecteur,
                 QWidget* parent = nullptr);

  int Nombre() const { return iNombre_; }
  SensPassage Sens() const { return sens_; }

 protected:
  void LireClient(std::int64_t idCarte) override;
  void Reinitialiser() override;
  void DefinirLibelles() override;
  void ApresConnexion() override;
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  void ChoisirSens(SensPassage sens);
  void ToucheChiffre(int chiffre);
  void btnEraseClick();
  void btnValiderClick();
  void btnConfigClick();
  void AfficherNombre();
  void pnlCompteResize();
  void AfficherPhoto();

  // Account state, cleared by every reset.
  std::int64_t idClient_ = 0;
  std::int64_t idCCT_ = 0;
  std::int64_t idACT_ = 0;
  DateHeure TempsPresence_;
  int iNombre_ = 0;
  SensPassage sens_ = SensPassage::Entree;
  QPixmap photo_;

  QLabel* imgGauche_;
  QLabel* lblBonjour_;
  QLabel* lblClient_Valeur_;
  QLabel* imgClient_;
  QLabel* lblAcces_;
  QLabel* lblValidite_;
  QLabel* lblSens_;
  TImageBouton* imgEntree_Actif_;
  TImageBouton* imgEntree_Inactif_;
  TImageBouton* imgSortie_Actif_;
  TImageBouton* imgSortie_Inactif_;
  QLabel* lblEffectif_;
  QLabel* imgCompteur_;
  QLabel* lblNombre_;
  TImageBouton* btnErase_;
  QLabel* imgClavier_;
  QPushButton* btnChiffres_[10];
  QPushButton* btnValider_;
  TImageBouton* btnRetour_;
  TImageBouton* btnConfig_;
  TImageBouton* btnQuitter_;
};

}  // namespace valdrix::groupgate
