#pragma once
// The card kiosks' window `TfrmPrincipale`: full screen, the home panel `pnlAccueil` (centre
// logo, invitation, clock `lblHeure`) and the account panel `pnlCompte` (clock `lblHeure2`, the
// rest is the program's), the reader polled by `timDetection`, the clock `timHorloge`, the idle
// return `timDeconnexion`, the start sequence and the common start of card processing.
//
// A program derives from it, builds its account panel in its constructor (children of
// `pnlCompte()`), and overrides the hooks:
//   LireClient(idCarte)  read and show the member of a new card (database errors are thrown:
//                        the base shows them); reset when there is none;
//   Reinitialiser()      the program's reset; it ends with RetourAccueil();
//   DefinirLibelles()    fixed captions, once at start;
//   ApresConnexion()     what follows a successful connection (crowdgate: the sensor).
// The program then calls Demarrer() (the start sequence, which needs the hooks).

#include "cardkiosk/card_reader.hpp"
#include "cardkiosk/kiosk_config.hpp"
#include "cardkiosk/kiosk_database.hpp"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

class QLabel;
class QTimer;

namespace valdrix::cardkiosk {

struct TOptionsKiosque {
  std::string sProgramme;                  // the log's and the station's program name
  int iDernierTexte = 7500;                // last translation entry the program keeps
  std::filesystem::path dossierProgramme;  // where the configuration file is
  std::filesystem::path dossierLangue;     // where "Langue/" is: the current folder by default
  bool bPleinEcran = true;                 // tests keep a window of the offscreen screen's size
  std::chrono::milliseconds delaiInactivite{60000};
};

class TfrmKiosqueCarte : public QWidget {
  Q_OBJECT
 public:
  TfrmKiosqueCarte(TOptionsKiosque options, std::unique_ptr<CardReader> lecteur,
                   QWidget* parent = nullptr);
  ~TfrmKiosqueCarte() override;

  // Languages, configuration, captions, connection, clock (the Part's FormCreate).
  void Demarrer();

  TEnr_ConfigServeur& Config() { return config_; }
  TLienBase& Lien() { return lien_; }
  const TOptionsKiosque& Options() const { return options_; }
  // The card on screen, 0 when none.
  std::int64_t CarteAffichee() const { return idCarte_; }
  bool TraitementCarte() const { return bTraitementCarte_; }

  // One poll of the reader: what timDetection does every 500 ms.
  void InterrogerLecteur();
  // Card processing of a serial text.
  void TraiterSerie(const std::string& serie);

  // The modal message, waiting until it closes; `duree` seconds, 0 for no limit.
  void Message(const QString& texte, int duree);
  void Message(const std::string& texte, int duree) { Message(QString::fromStdString(texte), duree); }

 protected:
  virtual void LireClient(std::int64_t idCarte) = 0;
  virtual void Reinitialiser() = 0;
  virtual void DefinirLibelles() {}
  virtual void ApresConnexion() {}

  QWidget* PanneauAccueil() const { return pnlAccueil_; }
  QWidget* PanneauCompte() const { return pnlCompte_; }
  QLabel* HorlogeCompte() const { return lblHeure2_; }

  void AfficherCompte();
  // Home panel, no card on screen, idle timer stopped, processing mark cleared.
  void RetourAccueil();
  void DemarrerInactivite();
  // Restarts the idle timer when it runs (a touch on the account's controls).
  void RelancerInactivite();
  void ArreterInactivite();

  void resizeEvent(QResizeEvent* evenement) override;
  void closeEvent(QCloseEvent* evenement) override;

 private:
  void ConnecterBase();
  void AfficherHeure();
  void DisposerAccueil();

  TOptionsKiosque options_;
  std::unique_ptr<CardReader> lecteur_;
  TEnr_ConfigServeur config_;
  TLienBase lien_;
  std::int64_t idCarte_ = 0;
  bool bTraitementCarte_ = false;

  QPixmap logo_;  // as the database gives it; shown scaled to the home panel
  QWidget* pnlAccueil_;
  QWidget* pnlCompte_;
  QLabel* imgLogo_;
  QLabel* lblInvite_;
  QLabel* lblHeure_;
  QLabel* lblHeure2_;
  QTimer* timDetection_;
  QTimer* timHorloge_;
  QTimer* timDeconnexion_;
};

}  // namespace valdrix::cardkiosk
