/*
 * Runs a group's visit on the account panel. LireClient loads the card's member into the id
 * fields, the direction pictures and the keypad set sens_ and iNombre_, and btnValiderClick
 * gathers them into one record to save. A saved group or an unknown card ends in Reinitialiser,
 * which empties this state; a failed save keeps it. Positions and pictures are computed in
 * pnlCompteResize, which the panel's resize events trigger through the event filter.
 */
#include "groupgate/groupgate_window.hpp"

#include "base/translations.hpp"
#include "cardkiosk/kiosk_log.hpp"
#include "db/date_texts.hpp"
#include "groupgate/configuration_dialog.hpp"
#include "groupgate/group_pictures.hpp"
#include "groupgate/sensor_setup.hpp"

#include <QEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace valdrix::groupgate {

namespace {

QString Texte(int id) { return QString::fromStdString(Traductions()[id]); }

// The confirmation's format comes from a language file: only its "%d" is replaced, never
// handed to a printf.
QString Confirmation(int nombre) {
  QString format = Texte(6988);
  return format.replace("%d", QString::number(nombre));
}

QLabel* Etiquette(const char* nom, QWidget* parent, const QString& texte = {}) {
  auto* l = new QLabel(texte, parent);
  l->setObjectName(nom);
  return l;
}

}  // namespace

TfrmPrincipale::TfrmPrincipale(cardkiosk::TOptionsKiosque options,
                               std::unique_ptr<cardkiosk::CardReader> lecteur, QWidget* parent)
    : TfrmKiosqueCarte(std::move(options), std::move(lecteur), parent) {
  QWidget* compte = PanneauCompte();
  compte->setAttribute(Qt::WA_StyledBackground);
  imgGauche_ = Etiquette("imgGauche", compte);
  lblBonjour_ = Etiquette("lblBonjour", compte, "Bonjour");
  lblClient_Valeur_ = Etiquette("lblClient_Valeur", compte);
  imgClient_ = Etiquette("imgClient", compte);
  lblAcces_ = Etiquette("lblAcces", compte);
  lblValidite_ = Etiquette("lblValidite", compte);
  lblSens_ = Etiquette("lblSens", compte, "1. Choisissez le sens de passage");
  imgEntree_Actif_ = new TImageBouton("imgEntree_Actif", compte);
  imgEntree_Inactif_ = new TImageBouton("imgEntree_Inactif", compte);
  imgSortie_Actif_ = new TImageBouton("imgSortie_Actif", compte);
  imgSortie_Inactif_ = new TImageBouton("imgSortie_Inactif", compte);
  lblEffectif_ = Etiquette("lblEffectif", compte, "2. Saisissez l'effectif");
  imgCompteur_ = Etiquette("imgCompteur", compte);
  lblNombre_ = Etiquette("lblNombre", compte, "000");
  btnErase_ = new TImageBouton("btnErase", compte);
  imgClavier_ = Etiquette("imgClavier", compte);
  for (int chiffre = 0; chiffre < 10; ++chiffre) {
    auto* touche = new QPushButton(compte);
    touche->setObjectName(QString("btn%1").arg(chiffre, 2, 10, QChar('0')));
    touche->setProperty("tag", chiffre);
    touche->setFlat(true);
    connect(touche, &QPushButton::clicked, this, [this, chiffre] { ToucheChiffre(chiffre); });
    btnChiffres_[chiffre] = touche;
  }
  btnValider_ = new QPushButton(compte);
  btnValider_->setObjectName("btnValider");
  btnValider_->setFlat(true);
  btnRetour_ = new TImageBouton("btnRetour", compte);
  btnConfig_ = new TImageBouton("btnConfig", compte);
  btnQuitter_ = new TImageBouton("btnQuitter", compte);

  compte->setStyleSheet(
      "#pnlCompte { background: #eef3f8; }"
      "#lblBonjour { color: #ffffff; font-size: 40px; }"
      "#lblClient_Valeur { color: #ffffff; font-weight: bold; }"
      "#lblAcces, #lblValidite { color: #ffffff; }"
      "#lblHeure2 { color: #ffffff; }"
      "#lblSens, #lblEffectif { color: #12355b; font-weight: bold; }"
      "#lblNombre { color: #7df0a8; font-weight: bold; font-family: 'DejaVu Sans Mono'; }"
      "QPushButton { background: transparent; border: none; }");
  lblClient_Valeur_->setWordWrap(true);
  lblAcces_->setWordWrap(true);
  for (QLabel* l : {lblBonjour_, lblClient_Valeur_, lblAcces_, lblValidite_}) {
    l->setAlignment(Qt::AlignCenter);
  }
  imgClient_->setAlignment(Qt::AlignCenter);
  lblNombre_->setAlignment(Qt::AlignCenter);
  // The backdrop fills the left half, so it must stay beneath the labels laid over it.
  imgGauche_->lower();

  // Only the inactive pictures are connected: the active one already shows the current choice.
  connect(imgEntree_Inactif_, &TImageBouton::clicked, this, [this] { ChoisirSens(SensPassage::Entree); });
  connect(imgSortie_Inactif_, &TImageBouton::clicked, this, [this] { ChoisirSens(SensPassage::Sortie); });
  connect(btnErase_, &TImageBouton::clicked, this, &TfrmPrincipale::btnEraseClick);
  connect(btnValider_, &QPushButton::clicked, this, &TfrmPrincipale::btnValiderClick);
  connect(btnRetour_, &TImageBouton::clicked, this, &TfrmPrincipale::Reinitialiser);
  connect(btnConfig_, &TImageBouton::clicked, this, &TfrmPrincipale::btnConfigClick);
  connect(btnQuitter_, &TImageBouton::clicked, this, &QWidget::close);
  compte->installEventFilter(this);

  btnConfig_->hide();
  btnQuitter_->hide();
  ChoisirSens(SensPassage::Entree);
}

void TfrmPrincipale::DefinirLibelles() {
  // The keypad picture shows the digits: the keys over it stay without captions.
  for (auto* touche : btnChiffres_) touche->setText({});
  btnValider_->setText({});
  lblClient_Valeur_->setText(Texte(6707));
}

void TfrmPrincipale::ApresConnexion() {
  // A failure is only displayed and the window carries on; while idCapteur is -1, groups are
  // recorded without a count.
  if (const auto erreur = CreerCapteur(Lien(), Config(), Options().dossierProgramme)) {
    Message(*erreur, 5);
  }
}

void TfrmPrincipale::LireClient(std::int64_t idCarte) {
  // Cleared before the read: if it throws, btnValiderClick finds no member and does nothing,
  // instead of recording for the previous card.
  idClient_ = idCCT_ = idACT_ = 0;
  btnConfig_->hide();
  btnQuitter_->hide();
  std::optional<TEnr_ClientGroupe> client;
  {
    cardkiosk::TOperationKiosque op(Lien(), ModeTransaction::Lecture);
    client = LireClientGroupe(op.sql(), idCarte);
  }
  if (!client) {
    Message(QString("Aucun client associé à cette carte"), 3);
    Reinitialiser();
    return;
  }
  lblAcces_->setText(QString::fromStdString(client->sAcces));
  lblValidite_->setText(client->dtFin.EstVide()
                            ? QString("Illimité")
                            : "Valide jusqu'au " + QString::fromStdString(TexteDateCourte(client->dtFin)));
  lblClient_Valeur_->setText(QString::fromStdString(client->sNom + " " + client->sPrenom));
  idClient_ = client->idClient;
  idCCT_ = client->idCCT;
  idACT_ = client->idACT;
  TempsPresence_ = client->TempsPresence;
  // Emptied first, so that a member with no photo, or with data that does not decode, gets the
  // silhouette and not the previous face.
  photo_ = QPixmap();
  if (client->photo && !client->photo->empty()) {
    photo_.loadFromData(reinterpret_cast<const uchar*>(client->photo->data()),
                        static_cast<uint>(client->photo->size()));
  }
  AfficherPhoto();
  if (client->iType == 3) {
    btnConfig_->show();
    btnQuitter_->show();
  }
  DemarrerInactivite();
}

void TfrmPrincipale::Reinitialiser() {
  iNombre_ = 0;
  // With idClient_ at 0, GroupeValide refuses the validate key until another card is read.
  idClient_ = idCCT_ = idACT_ = 0;
  TempsPresence_ = DateHeure();
  photo_ = QPixmap();
  ChoisirSens(SensPassage::Entree);
  lblClient_Valeur_->setText("....");
  lblAcces_->clear();
  lblValidite_->clear();
  btnConfig_->hide();
  btnQuitter_->hide();
  AfficherNombre();
  RetourAccueil();
}

// Swaps the pictures of both pairs so that exactly one direction looks active, and restarts the
// inactivity delay. Entry is the default that the constructor and Reinitialiser restore.
void TfrmPrincipale::ChoisirSens(SensPassage sens) {
  sens_ = sens;
  const bool entree = sens == SensPassage::Entree;
  imgEntree_Actif_->setVisible(entree);
  imgEntree_Inactif_->setVisible(!entree);
  imgSortie_Actif_->setVisible(!entree);
  imgSortie_Inactif_->setVisible(entree);
  RelancerInactivite();
}

// Typing 1, 2, 5 takes iNombre_ through 1, 12 and 125, shown as 001, 012 and 125.
void TfrmPrincipale::ToucheChiffre(int chiffre) {
  iNombre_ = AjouterChiffre(iNombre_, chiffre);
  AfficherNombre();
}

void TfrmPrincipale::btnEraseClick() {
  iNombre_ = EffacerChiffre(iNombre_);
  AfficherNombre();
}

// Digit and erase keys both end here, so a press restarts the inactivity delay even when the
// number stays the same.
void TfrmPrincipale::AfficherNombre() {
  lblNombre_->setText(QString::fromStdString(TexteCompteur(iNombre_)));
  RelancerInactivite();
}

void TfrmPrincipale::btnValiderClick() {
  TEnr_Groupe groupe;
  // Matched by position, with idACT_ before idCCT_: both are 64-bit integers, so a swap would
  // compile and record wrong ids.
  groupe.passage = {idClient_, idACT_, idCCT_, Config().CodeCentre};
  groupe.TempsPresence = TempsPresence_;
  groupe.iNombre = iNombre_;
  groupe.idCapteur = Config().idCapteur;
  // A zero count or no member on screen: the key is ignored and the inactivity delay is left
  // alone.
  if (!GroupeValide(groupe)) return;
  ArreterInactivite();
  if (const auto echec = EnregistrerGroupe(Lien(), groupe, sens_)) {
    cardkiosk::EcrireLog(echec->sJournal);
    Message(echec->sMessage, 5);
    // The group stays on screen, to be validated again.
    DemarrerInactivite();
    return;
  }
  // Built before Reinitialiser, which sets iNombre_ back to 0.
  Message(Confirmation(iNombre_), 5);
  Reinitialiser();
}

void TfrmPrincipale::btnConfigClick() {
  // exec blocks below until the dialog closes, so inactivity is suspended meanwhile and restarted
  // whether it was accepted or cancelled.
  ArreterInactivite();
  TfrmConfiguration dialogue(Lien(), Config(), this);
  if (dialogue.exec() == QDialog::Accepted) {
    try {
      cardkiosk::EcrireCapteur(Options().dossierProgramme, Config().idCapteur);
    } catch (const std::exception& e) {
      cardkiosk::EcrireLog(std::string("btnConfigClick: ") + e.what());
    }
  }
  DemarrerInactivite();
}

bool TfrmPrincipale::eventFilter(QObject* objet, QEvent* evenement) {
  // Qt sends the resize event once the new geometry is set, so the handler reads the new width and
  // height. The base filter still gets the event afterwards.
  if (objet == PanneauCompte() && evenement->type() == QEvent::Resize) pnlCompteResize();
  return TfrmKiosqueCarte::eventFilter(objet, evenement);
}

void TfrmPrincipale::AfficherPhoto() {
  const QSize taille = imgClient_->size();
  // A label with no area cannot hold a picture; pnlCompteResize calls again once it has sized it.
  if (taille.isEmpty()) return;
  // Scaled from the stored photo at each call, so losses do not add up over repeated resizes. A
  // 600x800 photo in a 324 square comes out at 243x324.
  imgClient_->setPixmap(photo_.isNull()
                            ? ImageSansPhoto(taille)
                            : photo_.scaled(taille, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Lays out the whole panel by hand in integer pixels, with most sizes derived from its height and
// several held to a minimum. The figures in the comments below are for a 1920x1080 panel.
void TfrmPrincipale::pnlCompteResize() {
  const int l = PanneauCompte()->width();
  const int h = PanneauCompte()->height();
  const int moitie = l / 2;
  auto police = [](QLabel* label, int pixels) {
    QFont f = label->font();
    f.setPixelSize(std::max(10, pixels));
    label->setFont(f);
  };

  // Left half: the member.
  imgGauche_->setGeometry(0, 0, moitie, h);
  imgGauche_->setPixmap(ImageGauche(QSize(moitie, h)));
  const int haut = std::max(50, h / 16);
  police(lblBonjour_, haut * 3 / 4);
  police(lblClient_Valeur_, haut * 4 / 5);
  police(lblAcces_, haut * 3 / 5);
  police(lblValidite_, haut / 2);
  police(HorlogeCompte(), haut / 2);
  // QRect::bottom() is the last row inside the rectangle, so each offset added to it leaves one
  // pixel less than it says: this label covers rows 100 to 166 and the name starts at 181.
  lblBonjour_->setGeometry(10, 100, moitie - 20, haut);
  lblClient_Valeur_->setGeometry(10, lblBonjour_->geometry().bottom() + 15, moitie - 20, haut * 3 / 2);
  const int cotePhoto = std::min(moitie - 40, h * 30 / 100);
  imgClient_->setGeometry((moitie - cotePhoto) / 2, lblClient_Valeur_->geometry().bottom() + 15,
                          cotePhoto, cotePhoto);
  lblAcces_->setGeometry(10, imgClient_->geometry().bottom() + 15, moitie - 20, haut * 3 / 2);
  lblValidite_->setGeometry(10, lblAcces_->geometry().bottom() + 10, moitie - 20, haut);
  HorlogeCompte()->setGeometry(10, h - 20 - haut, moitie - 20, haut);
  AfficherPhoto();

  // Right half: direction, counter, keypad, centred on the counter.
  const int titre = std::max(40, h / 18);
  // What remains once the fixed parts are taken off: the top 100, two titles and the gaps. 1080 -
  // 100 - 120 - 10 - 50 - 20 - 20 leaves 760, shared as 197 for the directions, 114 for the
  // counter and the rest, 449, for the keypad, which thus absorbs the rounding.
  const int libre = h - 100 - 2 * titre - 10 - 50 - 20 - 20;
  const int hautSens = libre * 26 / 100;
  const int hautCompteur = libre * 15 / 100;
  const int hautClavier = libre - hautSens - hautCompteur;
  // Keeps the keypad at most 6 wide for 5 high: min(880, 538) gives 538, and the column then
  // starts at 1171.
  const int largeur = std::min(moitie - 80, hautClavier * 6 / 5);
  const int gauche = moitie + (moitie - largeur) / 2;
  police(lblSens_, titre * 3 / 5);
  police(lblEffectif_, titre * 3 / 5);
  lblSens_->setGeometry(gauche, 100, moitie - (gauche - moitie) - 10, titre);
  const int ySens = lblSens_->geometry().bottom() + 10;
  const int largeurSens = (largeur - 20) / 2;
  // Both states of a direction share one rectangle, since ChoisirSens shows only one of them. With
  // widths of 259 the two directions stand 20 pixels apart.
  for (auto* image : {imgEntree_Actif_, imgEntree_Inactif_}) {
    image->setGeometry(gauche, ySens, largeurSens, hautSens);
  }
  for (auto* image : {imgSortie_Actif_, imgSortie_Inactif_}) {
    image->setGeometry(gauche + largeur - largeurSens, ySens, largeurSens, hautSens);
  }
  const QSize tailleSens(largeurSens, hautSens);
  imgEntree_Actif_->setPixmap(ImageSens(true, true, tailleSens));
  imgEntree_Inactif_->setPixmap(ImageSens(true, false, tailleSens));
  imgSortie_Actif_->setPixmap(ImageSens(false, true, tailleSens));
  imgSortie_Inactif_->setPixmap(ImageSens(false, false, tailleSens));

  // 169 + 197 + 50 + 60 puts the counter at 476; its title takes the 60 pixels above it, raised by
  // 5.
  const int yCompteur = ySens + hautSens + 50 + titre;
  lblEffectif_->setGeometry(gauche, yCompteur - titre - 5, largeur, titre);
  imgCompteur_->setGeometry(gauche, yCompteur, largeur, hautCompteur);
  imgCompteur_->setPixmap(ImageCompteur(imgCompteur_->size()));
  const int coteErase = hautCompteur - 16;
  btnErase_->setGeometry(gauche + largeur - coteErase - 8, yCompteur + 8, coteErase, coteErase);
  btnErase_->setPixmap(ImagePictogramme(Pictogramme::Effacer, btnErase_->size()));
  lblNombre_->setGeometry(gauche, yCompteur, largeur - coteErase - 8, hautCompteur);
  police(lblNombre_, hautCompteur * 7 / 10);

  const int yClavier = yCompteur + hautCompteur + 20;
  imgClavier_->setGeometry(gauche, yClavier, largeur, hautClavier);
  imgClavier_->setPixmap(ImageClavier(imgClavier_->size()));
  // Cells of 179 by 112; the remainder of the division, 1 pixel each way here, stays at the right
  // and bottom edges.
  const int lc = largeur / 3, hc = hautClavier / 4;
  // Rows 7-8-9, 4-5-6, 1-2-3, then 0 and the validate key over two columns.
  const int rangees[3][3] = {{7, 8, 9}, {4, 5, 6}, {1, 2, 3}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      btnChiffres_[rangees[r][c]]->setGeometry(gauche + c * lc, yClavier + r * hc, lc, hc);
    }
  }
  btnChiffres_[0]->setGeometry(gauche, yClavier + 3 * hc, lc, hc);
  btnValider_->setGeometry(gauche + lc, yClavier + 3 * hc, 2 * lc, hc);
  // The keys are transparent and must lie above the keypad picture to receive the touch.
  for (auto* touche : btnChiffres_) touche->raise();
  btnValider_->raise();
  btnErase_->raise();

  // Staff buttons in the top right corner, the return picture in the top left one.
  const int cote = std::max(64, h / 11);
  // Placed from the right edge inwards: with a side of 98, quit is at 1812 and configuration at
  // 1704.
  btnQuitter_->setGeometry(l - 10 - cote, 10, cote, cote);
  btnConfig_->setGeometry(btnQuitter_->x() - 10 - cote, 10, cote, cote);
  btnRetour_->setGeometry(10, 10, cote, cote);
  btnQuitter_->setPixmap(ImagePictogramme(Pictogramme::Quitter, btnQuitter_->size()));
  btnConfig_->setPixmap(ImagePictogramme(Pictogramme::Configuration, btnConfig_->size()));
  btnRetour_->setPixmap(ImagePictogramme(Pictogramme::Retour, btnRetour_->size()));
}

}  // namespace valdrix::groupgate
