#pragma once
// entrylog's window: a member's card opens the account panel with the six right lines of the
// card, what is left on each, today's presence and the exit key; a touched line shows its detail
// in the right pane. Nothing is written but the exit.

#include "accessview/access_lines.hpp"
#include "cardkiosk/kiosk_window.hpp"

#include <QPixmap>

#include <array>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace valdrix::accessview {

class TZoneClic;

// A right line: its widgets and what it shows.
struct TEnr_BoutonP {
  QFrame* Image = nullptr;     // btnAcces_n
  QLabel* lblNumero = nullptr;  // btn0n
  QLabel* lblNom = nullptr;
  QLabel* lblValidite = nullptr;
  QLabel* lblTemps = nullptr;
  TZoneClic* btnClick = nullptr;  // over the whole line, tag n
  TEnr_DroitLigne donnees;
};

// A block of hours, minutes and seconds with their unit labels.
struct TBlocTemps {
  QWidget* bloc = nullptr;
  QLabel* lblHeures = nullptr;
  QLabel* lblMinutes = nullptr;
  QLabel* lblSecondes = nullptr;
  std::array<QLabel*, 3> unites{};
};

class TfrmPrincipale : public cardkiosk::TfrmKiosqueCarte {
  Q_OBJECT
 public:
  TfrmPrincipale(cardkiosk::TOptionsKiosque options, std::unique_ptr<cardkiosk::CardReader> lecteur,
                 QWidget* parent = nullptr);

  const TEnr_BoutonP& Ligne(int n) const { return lstBouton_[static_cast<std::size_t>(n - 1)]; }
  std::int64_t Passage() const { return Passage_id_; }

 protected:
  void LireClient(std::int64_t idCarte) override;
  void Reinitialiser() override;
  void DefinirLibelles() override;
  void resizeEvent(QResizeEvent* evenement) override;
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  void btnClick_1Click(int ligne);
  void btnDroite_FermerClick();
  void btnSortieClick();
  void AfficherPresence();
  void CacherDroite();
  void ViderLigne(TEnr_BoutonP& b);
  void AfficherPhoto();
  void Disposer();

  // Account state, cleared by every reset.
  std::int64_t idClient_ = 0;
  std::int64_t idCCT_ = 0;
  std::int64_t Passage_id_ = 0;
  DateHeure Passage_Entree_;
  QPixmap photo_;

  std::array<TEnr_BoutonP, NOMBRE_LIGNES> lstBouton_;
  QWidget* pnlGauche_;
  QLabel* imgClient_;
  QLabel* lblClient_;
  QLabel* lblMesAbonnements_;
  QLabel* lblInformation_;
  QFrame* pnlDroite_;
  QLabel* lblDroite_Acces_;
  QLabel* lblDroite_Validite_;
  QLabel* lblDroite_Restant_;
  QLabel* lblDroite_Consomme_;
  TBlocTemps tempsRestant_;
  TBlocTemps tempsConsomme_;
  QLabel* lblSeanceRestante_;
  QLabel* lblSeanceConsommee_;
  TZoneClic* btnDroite_Fermer_;
  QPushButton* btnDeconnexion_;
  QPushButton* btnSortie_;
  TZoneClic* btnRetour_;
  TZoneClic* btnQuitter_;
};

}  // namespace valdrix::accessview
