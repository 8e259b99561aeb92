/*
 * Runs the kiosk window against the suite's database through a configuration file written for each
 * test. Ouvrir builds the window and hands it the reader; Carte then lays a card on that reader
 * and makes the window read it in the same call, so tests do not wait on the polling timer.
 * Controls are looked up by object name, and modal messages are closed in the background while
 * their texts pile up for Messages. Ouvrir has to come before the helpers that touch the window,
 * its reader or the messages.
 */
#pragma once
// entrylog's window on a real club database, driven as a member drives it: cards on the test
// reader, touches on the controls found by object name. Modal messages are read and closed as
// they appear.

#include "accessview/entrylog_window.hpp"
#include "base/config.hpp"
#include "cardkiosk/card_reader.hpp"
#include "cardkiosk/kiosk_log.hpp"
#include "cardkiosk/message_window.hpp"
#include "support/card_kiosk_options.hpp"
#include "support/database_fixture.hpp"
#include "support/test_folder.hpp"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <soci/soci.h>

#include <chrono>
#include <memory>

namespace valdrix::test {

// Closes every kiosk message as soon as it shows, keeping its text.
class TFermeMessagesKiosque {
 public:
  TFermeMessagesKiosque() {
    // A modal message keeps the test's own call from returning, so the closing has to come from a
    // timer that fires while the message is up.
    minuterie_.setInterval(5);
    QObject::connect(&minuterie_, &QTimer::timeout, [this] {
      if (auto* message = qobject_cast<cardkiosk::TfrmMessage*>(QApplication::activeModalWidget())) {
        // The text is copied before reject, and stays in order of appearance. Modal widgets of
        // another type are left open.
        textes.push_back(message->Texte());
        message->reject();
      }
    });
    minuterie_.start();
  }
  std::vector<QString> textes;

 private:
  QTimer minuterie_;
};

class KiosqueAcces : public SuiteBase {
 protected:
  static constexpr std::int64_t CARTE_LEA = 100001;
  static constexpr std::int64_t CARTE_THOMAS = 100004;
  static constexpr std::int64_t CARTE_ACCUEIL = 100010;
  static constexpr std::int64_t PASSAGE_THOMAS = 5725;

  void SetUp() override {
    SuiteBase::SetUp();
    dossier_ = std::make_unique<DossierTest>();
    // The window reads its connection from this file, so it must name the same server, alias and
    // password as the suite's database.
    const TEnr_Interface& c = ConfigInterface();
    dossier_->Ecrire("brenkKR4.conf", "[Configuration]\nDefaut=1\n[Serveur1]\nIPServeur=" + c.sIP_Base +
                                          "\nAlias=" + c.Alias_Q57 + "\nMotDePasse=" + c.MDP_Q57 +
                                          "\nCentre=1001\n");
  }
  void TearDown() override {
    // The window goes first, while the message closer still runs, so a message shown on closing
    // cannot block the test.
    if (fenetre_) fenetre_->close();
    fenetre_.reset();
    fermeMessages_.reset();
    SuiteBase::TearDown();
  }

  // The window started on `lecteur` (the test reader when none), the reader polled by the test
  // unless `avecMinuterie`.
  void Ouvrir(std::unique_ptr<cardkiosk::CardReader> lecteur = nullptr, bool avecMinuterie = false) {
    // Started before the window exists, so messages raised during Demarrer are caught too.
    fermeMessages_ = std::make_unique<TFermeMessagesKiosque>();
    if (!lecteur) {
      auto test = std::make_unique<cardkiosk::LecteurTest>();
      // The window takes ownership of the reader below; this plain pointer is kept to lay cards on
      // it. It stays null when a test brings its own reader, and Carte cannot be used then.
      lecteur_ = test.get();
      lecteur = std::move(test);
    }
    fenetre_ = std::make_unique<accessview::TfrmPrincipale>(OptionsKiosqueTest("entrylog", 7500, dossier_->Chemin()),
                                                            std::move(lecteur));
    fenetre_->resize(1280, 800);
    fenetre_->show();
    fenetre_->Demarrer();
    if (!avecMinuterie) Objet<QTimer>("timDetection")->stop();
  }

  template <class T>
  T* Objet(const QString& nom) const {
    // A missing control fails the test but does not stop it, so callers must cope with null.
    T* objet = fenetre_->findChild<T*>(nom);
    if (!objet) ADD_FAILURE() << "no " << nom.toStdString();
    return objet;
  }
  std::string TexteDe(const QString& nom) const {
    const QLabel* l = Objet<QLabel>(nom);
    return l ? l->text().toStdString() : std::string("<" + nom.toStdString() + ">");
  }
  bool Visible(const QString& nom) const {
    const QWidget* w = Objet<QWidget>(nom);
    // Qt reports a widget as not visible when a parent is hidden, so this also covers the contents
    // of a hidden panel.
    return w && w->isVisible();
  }
  void Toucher(const QString& nom) {
    QWidget* w = Objet<QWidget>(nom);
    if (!w) return;
    if (auto* bouton = qobject_cast<QPushButton*>(w)) bouton->click();
    else QTest::mouseClick(w, Qt::LeftButton);
  }
  static std::string Serie(std::int64_t carte) {
    char texte[32];
    // At least eight upper-case hexadecimal digits: 100004 becomes 000186A4.
    std::snprintf(texte, sizeof texte, "%08llX", static_cast<unsigned long long>(carte));
    return texte;
  }
  // The card laid on the reader and read at once.
  void Carte(std::int64_t carte) {
    lecteur_->Poser(Serie(carte));
    fenetre_->InterrogerLecteur();
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> textes;
    for (const QString& t : fermeMessages_->textes) textes.push_back(t.toStdString());
    return textes;
  }
  // Today's log of the kiosk.
  std::string JournalKiosque() const {
    return DossierTest::Lire(Temp() / cardkiosk::NomFichierLogKiosque(std::chrono::system_clock::now(), "entrylog"));
  }
  std::string Valeur(const std::string& requete) const {
    auto sql = Base().Ouvrir();
    std::string valeur;
    soci::indicator ind = soci::i_null;
    *sql << requete, soci::into(valeur, ind);
    // A null column gives "<null>", which keeps it apart from an empty string.
    return ind == soci::i_ok ? valeur : "<null>";
  }

  std::unique_ptr<DossierTest> dossier_;
  std::unique_ptr<TFermeMessagesKiosque> fermeMessages_;
  std::unique_ptr<accessview::TfrmPrincipale> fenetre_;
  cardkiosk::LecteurTest* lecteur_ = nullptr;
};

}  // namespace valdrix::test
