#pragma once
// crowdgate's window on a real club database, driven as staff drive it: cards on the test
// reader, touches on the controls found by object name. Modal messages are read and closed as
// they appear; a configuration dialog is handed to the test.

#include "base/config.hpp"
#include "cardkiosk/card_reader.hpp"
#include "cardkiosk/kiosk_log.hpp"
#include "cardkiosk/message_window.hpp"
#include "db/row_reader.hpp"
#include "groupgate/configuration_dialog.hpp"
#include "groupgate/groupgate_window.hpp"
#include "support/card_kiosk_options.hpp"
#include "support/database_fixture.hpp"
#include "support/test_folder.hpp"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <soci/soci.h>

#include <functional>
#include <memory>

namespace valdrix::test {

// Closes every kiosk message as soon as it shows, keeping its text.
class TFermeMessages : public QObject {
 public:
  TFermeMessages() {
    minuterie_.setInterval(5);
    QObject::connect(&minuterie_, &QTimer::timeout, [this] { Regarder(); });
    minuterie_.start();
  }
  std::vector<QString> textes;
  std::function<void(groupgate::TfrmConfiguration*)> siConfiguration;

 private:
  void Regarder() {
    QWidget* modale = QApplication::activeModalWidget();
    if (auto* message = qobject_cast<cardkiosk::TfrmMessage*>(modale)) {
      textes.push_back(message->Texte());
      message->reject();
    } else if (auto* dialogue = qobject_cast<groupgate::TfrmConfiguration*>(modale);
               dialogue && !dialogue->property("vuParLeTest").toBool()) {
      // Marked on the object: the next dialog may well be built at the same address.
      dialogue->setProperty("vuParLeTest", true);
      // Driven from a timer of its own: this one does not fire again while its slot runs, and
      // the dialogue's own messages must be closed meanwhile.
      QTimer::singleShot(0, dialogue, [this, dialogue] {
        if (siConfiguration) siConfiguration(dialogue);
        else dialogue->reject();
      });
    }
  }
  QTimer minuterie_;
};

class KiosqueGroupe : public SuiteBase {
 protected:
  static constexpr std::int64_t CARTE_LEA = 100001;
  static constexpr std::int64_t CARTE_THOMAS = 100004;
  static constexpr std::int64_t CARTE_ACCUEIL = 100010;
  static constexpr std::int64_t CLIENT_LEA = 1000;
  static constexpr std::int64_t ACTIVITE_LEA = 3150;

  void SetUp() override {
    SuiteBase::SetUp();
    dossier_ = std::make_unique<DossierTest>();
    EcrireConfiguration("Centre=1001\n");
  }
  void TearDown() override {
    if (fenetre_) fenetre_->close();
    fenetre_.reset();
    fermeMessages_.reset();
    SuiteBase::TearDown();
  }

  // The program's configuration file, pointed at the suite's database, with `plus` in its
  // server section and `fin` after it.
  void EcrireConfiguration(const std::string& plus, const std::string& fin = {}) {
    const TEnr_Interface& c = ConfigInterface();
    dossier_->Ecrire("brenkKR4.conf", "[Configuration]\nDefaut=1\n[Serveur1]\nIPServeur=" +
                                          c.sIP_Base + "\nAlias=" + c.Alias_Q57 +
                                          "\nMotDePasse=" + c.MDP_Q57 + "\n" + plus + fin);
  }
  std::string Configuration() const { return DossierTest::Lire(dossier_->Chemin() / "brenkKR4.conf"); }

  // The window started; the reader is polled by the test (`Carte`) unless `avecMinuterie`.
  void Ouvrir(std::chrono::milliseconds inactivite = std::chrono::seconds(60),
              bool avecMinuterie = false) {
    fermeMessages_ = std::make_unique<TFermeMessages>();
    auto lecteur = std::make_unique<cardkiosk::LecteurTest>();
    lecteur_ = lecteur.get();
    cardkiosk::TOptionsKiosque options = OptionsKiosqueTest("crowdgate", 7000, dossier_->Chemin());
    options.delaiInactivite = inactivite;
    fenetre_ = std::make_unique<groupgate::TfrmPrincipale>(std::move(options), std::move(lecteur));
    fenetre_->resize(1280, 800);
    fenetre_->show();
    fenetre_->Demarrer();
    if (!avecMinuterie) Objet<QTimer>("timDetection")->stop();
  }

  template <class T>
  T* Objet(const char* nom) const {
    T* objet = fenetre_->findChild<T*>(nom);
    if (!objet) ADD_FAILURE() << "no " << nom;
    return objet;
  }
  QString TexteDe(const char* nom) const { return Objet<QLabel>(nom)->text(); }
  bool Visible(const char* nom) const { return Objet<QWidget>(nom)->isVisible(); }
  void Toucher(const char* nom) {
    QWidget* w = Objet<QWidget>(nom);
    if (auto* bouton = qobject_cast<QPushButton*>(w)) bouton->click();
    else QTest::mouseClick(w, Qt::LeftButton);
  }
  void Taper(const std::string& chiffres) {
    for (char c : chiffres) Toucher((std::string("btn0") + c).c_str());
  }
  static std::string Serie(std::int64_t carte) {
    char texte[32];
    std::snprintf(texte, sizeof texte, "%08llX", static_cast<unsigned long long>(carte));
    return texte;
  }
  // The card laid on the reader and read at once.
  void Carte(std::int64_t carte) {
    lecteur_->Poser(Serie(carte));
    fenetre_->InterrogerLecteur();
  }
  const std::vector<QString>& Messages() const { return fermeMessages_->textes; }
  std::string JournalKiosque() const {
    return DossierTest::Lire(Temp() / cardkiosk::NomFichierLogKiosque(
                                          std::chrono::system_clock::now(), "crowdgate"));
  }

  std::int64_t Nombre(const std::string& requete) const {
    auto sql = Base().Ouvrir();
    long long n = 0;
    *sql << requete, soci::into(n);
    return n;
  }

  std::unique_ptr<DossierTest> dossier_;
  std::unique_ptr<TFermeMessages> fermeMessages_;
  std::unique_ptr<groupgate::TfrmPrincipale> fenetre_;
  cardkiosk::LecteurTest* lecteur_ = nullptr;
};

}  // namespace valdrix::test
