/*
 * Lets the staff pick the sensor's entry and exit sectors from two lists and stores the pair only
 * when it is valid and new. The constructor builds the window, then InitialiserFenetre fills both
 * lists from the database and selects the sectors held in config_. On OK, btnOkClick reads the two
 * selections back, has JugerSecteurs sort them into three cases, and writes in a transaction of
 * its own for the last case. config_ is a const reference and keeps the old pair after a
 * successful write.
 */
#include "groupgate/configuration_dialog.hpp"

#include "base/translations.hpp"
#include "cardkiosk/kiosk_log.hpp"
#include "cardkiosk/message_window.hpp"
#include "db/sql_errors.hpp"
#include "groupgate/group_data.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace valdrix::groupgate {

// Equality is tested first, so a sensor already stored with the same sector twice is still refused
// and not taken as unchanged. With 5 and 7 in config: (5, 5) gives Identiques, (5, 7) gives
// Inchanges and (7, 5) gives AModifier, since the order of the pair counts.
ChoixSecteurs JugerSecteurs(std::int64_t entree, std::int64_t sortie,
                            const cardkiosk::TEnr_ConfigServeur& config) {
  if (entree == sortie) return ChoixSecteurs::Identiques;
  if (entree == config.idSecteurEntree && sortie == config.idSecteurSortie) {
    return ChoixSecteurs::Inchanges;
  }
  return ChoixSecteurs::AModifier;
}

namespace {

// Gives 0 when nothing is selected; btnOkClick rules that case out before it calls.
std::int64_t SecteurChoisi(const QListWidget* liste) {
  const auto* item = liste->currentItem();
  return item ? item->data(Qt::UserRole).toLongLong() : 0;
}

}  // namespace

TfrmConfiguration::TfrmConfiguration(cardkiosk::TLienBase& lien,
                                     const cardkiosk::TEnr_ConfigServeur& config, QWidget* parent)
    : QDialog(parent), lien_(lien), config_(config), lstEntree_(new QListWidget(this)),
      lstSortie_(new QListWidget(this)) {
  setObjectName("frmConfiguration");
  setWindowTitle(QString::fromStdString(Traductions()[511]));
  setModal(true);
  setStyleSheet("QLabel, QListWidget, QPushButton { font-size: 26px; }"
                "QLabel { font-weight: bold; }"
                "QPushButton { min-width: 170px; min-height: 60px; }");
  lstEntree_->setObjectName("lstEntree");
  lstSortie_->setObjectName("lstSortie");
  auto* lblEntree = new QLabel("Entree", this);
  auto* lblSortie = new QLabel("Sortie", this);
  auto* btnOk = new QPushButton("OK", this);
  btnOk->setObjectName("btnOk");
  auto* btnAnnuler = new QPushButton("Annuler", this);
  btnAnnuler->setObjectName("btnAnnuler");
  connect(btnOk, &QPushButton::clicked, this, &TfrmConfiguration::btnOkClick);
  connect(btnAnnuler, &QPushButton::clicked, this, &QDialog::reject);

  auto* grille = new QGridLayout(this);
  grille->setContentsMargins(30, 30, 30, 30);
  grille->setSpacing(20);
  grille->addWidget(lblEntree, 0, 0);
  grille->addWidget(lblSortie, 0, 1);
  grille->addWidget(lstEntree_, 1, 0);
  grille->addWidget(lstSortie_, 1, 1);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  boutons->addWidget(btnOk);
  boutons->addWidget(btnAnnuler);
  grille->addLayout(boutons, 2, 0, 1, 2);
  resize(900, 600);
  // Runs last because it needs both lists to exist.
  InitialiserFenetre();
}

void TfrmConfiguration::InitialiserFenetre() {
  try {
    cardkiosk::TOperationKiosque op(lien_, ModeTransaction::Lecture);
    const auto secteurs = ListeSecteurs(op.sql());
    for (const auto& s : secteurs) {
      for (auto* liste : {lstEntree_, lstSortie_}) {
        auto* item = new QListWidgetItem(QString::fromStdString(s.sLibelle), liste);
        item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(s.id));
        const std::int64_t actuel =
            liste == lstEntree_ ? config_.idSecteurEntree : config_.idSecteurSortie;
        // The two lists hold the same sectors, but each marks its own current one.
        if (s.id == actuel) liste->setCurrentItem(item);
      }
    }
    // A sector of the sensor that is not in the table leaves its list without a selection, so the
    // first row is taken. If both lists fall back this way they show the same sector, and OK is
    // refused until one is changed.
    for (auto* liste : {lstEntree_, lstSortie_}) {
      if (!liste->currentItem() && liste->count() > 0) liste->setCurrentRow(0);
    }
  } catch (const std::exception& e) {
    // op has already been destroyed when the handler runs, so the read transaction does not stay
    // open behind the message.
    const std::string message = MessageErreurSql(e);
    cardkiosk::EcrireLog("InitialiserFenetre: " + message);
    cardkiosk::AfficherMessage(this, QString::fromStdString(message), 0);
  }
}

void TfrmConfiguration::btnOkClick() {
  // The lists are empty when the read failed or there are no sectors; OK then does nothing and
  // Annuler closes the dialog.
  if (!lstEntree_->currentItem() || !lstSortie_->currentItem()) return;
  const std::int64_t entree = SecteurChoisi(lstEntree_);
  const std::int64_t sortie = SecteurChoisi(lstSortie_);
  switch (JugerSecteurs(entree, sortie, config_)) {
    case ChoixSecteurs::Identiques:
      cardkiosk::AfficherMessage(this, "Vous devez sélectionner des secteurs différents", 0);
      return;
    case ChoixSecteurs::Inchanges:
      accept();
      return;
    case ChoixSecteurs::AModifier:
      break;
  }
  try {
    cardkiosk::TOperationKiosque op(lien_, ModeTransaction::Ecriture);
    ModifierSecteursCapteur(op.sql(), config_.idCapteur, entree, sortie);
    // Reached only if the update did not throw. On an error the dialog stays open with the
    // selections kept, so the staff can try again.
    op.Valider();
  } catch (const std::exception& e) {
    const std::string message = MessageErreurSql(e);
    cardkiosk::EcrireLog("TfrmConfiguration.btnOkClick: " + message);
    cardkiosk::AfficherMessage(this, QString::fromStdString(message), 0);
    return;
  }
  accept();
}

}  // namespace valdrix::groupgate
