/*
 * Builds and drives the kiosk's account screen: the member on the left, six rights in the middle,
 * and on the right either the detail of a touched line or the time since today's entry. Reading a
 * card stores its data in the window, and touching a line works from that copy; the database is
 * used again only to record an exit. The right pane is shared by both displays, so each hides all
 * its parts first and then shows those it needs. Leaving the account clears the member's data
 * before the base class takes over.
 */
#include "accessview/entrylog_window.hpp"

#include "accessview/accessview_data.hpp"
#include "accessview/entry_pictures.hpp"
#include "base/translations.hpp"
#include "cardkiosk/kiosk_log.hpp"
#include "db/sql_errors.hpp"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace valdrix::accessview {

namespace {

QString Texte(int id) { return QString::fromStdString(Traductions()[id]); }
QString Q(const std::string& texte) { return QString::fromStdString(texte); }
QString DeuxChiffres(int n) { return QString("%1").arg(n, 2, 10, QChar('0')); }

QLabel* Etiquette(const QString& nom, QWidget* parent, const QString& texte = {}) {
  auto* l = new QLabel(texte, parent);
  l->setObjectName(nom);
  return l;
}

// Puts three values above their three units. The suffix keeps object names distinct, since the
// pane holds two such blocks, and the labels are children of one widget so that a block is shown
// or hidden as a whole.
TBlocTemps CreerBlocTemps(const QString& suffixe, QWidget* parent) {
  TBlocTemps b;
  b.bloc = new QWidget(parent);
  b.bloc->setObjectName("blocTemps_" + suffixe);
  auto* grille = new QGridLayout(b.bloc);
  grille->setContentsMargins(0, 0, 0, 0);
  grille->setHorizontalSpacing(12);
  b.lblHeures = Etiquette("lblHeures_" + suffixe, b.bloc);
  b.lblMinutes = Etiquette("lblMinutes_" + suffixe, b.bloc);
  b.lblSecondes = Etiquette("lblSecondes_" + suffixe, b.bloc);
  const char* unites[] = {"lblUniteHeures_", "lblUniteMinutes_", "lblUniteSecondes_"};
  QLabel* valeurs[] = {b.lblHeures, b.lblMinutes, b.lblSecondes};
  for (int i = 0; i < 3; ++i) {
    b.unites[static_cast<std::size_t>(i)] = Etiquette(unites[i] + suffixe, b.bloc);
    // The style sheet in Disposer selects on this property and on valeurTemps, so a new name must
    // be given in both places.
    b.unites[static_cast<std::size_t>(i)]->setProperty("unite", true);
    valeurs[i]->setProperty("valeurTemps", true);
    valeurs[i]->setAlignment(Qt::AlignCenter);
    b.unites[static_cast<std::size_t>(i)]->setAlignment(Qt::AlignCenter);
    grille->addWidget(valeurs[i], 0, i);
    grille->addWidget(b.unites[static_cast<std::size_t>(i)], 1, i);
  }
  return b;
}

// An empty place looks empty: its frame and number are styled by these two marks.
void MarquerLigne(TEnr_BoutonP& b, bool occupee) {
  b.Image->setProperty("vide", !occupee);
  b.lblNumero->setProperty("actif", occupee);
  // Qt does not apply property selectors again when a property changes; without this step the line
  // would keep its former look.
  for (QWidget* w : {static_cast<QWidget*>(b.Image), static_cast<QWidget*>(b.lblNumero)}) {
    w->style()->unpolish(w);
    w->style()->polish(w);
  }
}

// Hours are neither padded nor capped, while minutes and seconds take two digits: 3725 seconds
// shows 1, 02 and 05. Only the block is shown here; the caller still has to show the pane around
// it.
void MontrerBloc(TBlocTemps& b, const TDuree& d) {
  b.lblHeures->setText(QString::number(d.heures));
  b.lblMinutes->setText(DeuxChiffres(d.minutes));
  b.lblSecondes->setText(DeuxChiffres(d.secondes));
  b.bloc->show();
}

}  // namespace

// The base class supplies the account panel and its clock; this fills the panel with three
// columns, connects the touches and ends in the state without a card. The widgets belong to their
// Qt parents, so the stored pointers are never deleted here.
TfrmPrincipale::TfrmPrincipale(cardkiosk::TOptionsKiosque options,
                               std::unique_ptr<cardkiosk::CardReader> lecteur, QWidget* parent)
    : TfrmKiosqueCarte(std::move(options), std::move(lecteur), parent) {
  QWidget* compte = PanneauCompte();
  // Lets Qt paint the style sheet's background even if the panel is a subclass of QWidget, which
  // would not draw it by itself.
  compte->setAttribute(Qt::WA_StyledBackground);
  auto* colonnes = new QHBoxLayout(compte);
  colonnes->setContentsMargins(0, 0, 0, 0);
  colonnes->setSpacing(0);

  // Left: the member and the clock.
  pnlGauche_ = new QWidget(compte);
  pnlGauche_->setObjectName("pnlGauche");
  pnlGauche_->setAttribute(Qt::WA_StyledBackground);
  auto* gauche = new QVBoxLayout(pnlGauche_);
  imgClient_ = Etiquette("imgClient", pnlGauche_);
  imgClient_->setAlignment(Qt::AlignCenter);
  lblClient_ = Etiquette("lblClient", pnlGauche_, "...");
  lblClient_->setAlignment(Qt::AlignCenter);
  lblClient_->setWordWrap(true);
  // The clock comes from the base class. It moves under this column so that the column's style
  // rules reach it.
  HorlogeCompte()->setParent(pnlGauche_);
  btnRetour_ = new TZoneClic("btnRetour", pnlGauche_);
  btnQuitter_ = new TZoneClic("btnQuitter", pnlGauche_);
  btnQuitter_->hide();
  auto* boutonsGauche = new QHBoxLayout;
  boutonsGauche->addStretch();
  boutonsGauche->addWidget(btnRetour_);
  boutonsGauche->addWidget(btnQuitter_);
  boutonsGauche->addStretch();
  gauche->addWidget(imgClient_, 0, Qt::AlignHCenter);
  gauche->addWidget(lblClient_);
  gauche->addStretch();
  gauche->addWidget(HorlogeCompte());
  gauche->addLayout(boutonsGauche);
  // The stretch factors 26, 40 and 34 add up to 100: on 1280 pixels the columns get about 333, 512
  // and 435, as far as their contents allow.
  colonnes->addWidget(pnlGauche_, 26);

  // Middle: the six lines.
  auto* milieu = new QWidget(compte);
  auto* lignes = new QVBoxLayout(milieu);
  lblMesAbonnements_ = Etiquette("lblMesAbonnements", milieu);
  lignes->addWidget(lblMesAbonnements_);
  for (int n = 1; n <= NOMBRE_LIGNES; ++n) {
    TEnr_BoutonP& b = lstBouton_[static_cast<std::size_t>(n - 1)];
    b.Image = new QFrame(milieu);
    b.Image->setObjectName(QString("btnAcces_%1").arg(n));
    b.Image->setProperty("ligne", true);
    auto* grille = new QGridLayout(b.Image);
    b.lblNumero = Etiquette(QString("btn0%1").arg(n), b.Image);
    b.lblNumero->setProperty("numero", true);
    b.lblNumero->setAlignment(Qt::AlignCenter);
    b.lblNom = Etiquette(QString("lblNomAcces_%1").arg(n), b.Image);
    b.lblNom->setProperty("nomAcces", true);
    b.lblValidite = Etiquette(QString("lblValidite_%1").arg(n), b.Image);
    b.lblTemps = Etiquette(QString("lblTemps_%1").arg(n), b.Image);
    b.lblTemps->setProperty("tempsLigne", true);
    grille->addWidget(b.lblNumero, 0, 0, 3, 1);
    grille->addWidget(b.lblNom, 0, 1);
    grille->addWidget(b.lblValidite, 1, 1);
    grille->addWidget(b.lblTemps, 2, 1);
    grille->setColumnStretch(1, 1);
    // Left out of the grid on purpose: it lies over the whole frame, so that a touch anywhere on
    // the line counts.
    b.btnClick = new TZoneClic(QString("btnClick_%1").arg(n), b.Image);
    b.btnClick->setProperty("tag", n);
    // The click area has no layout to size it, so the frame's resize events are watched in
    // eventFilter.
    b.Image->installEventFilter(this);
    // The place number is captured by value, because the loop variable is gone when the touch
    // comes.
    connect(b.btnClick, &TZoneClic::clicked, this, [this, n] { btnClick_1Click(n); });
    lignes->addWidget(b.Image, 1);
  }
  colonnes->addWidget(milieu, 40);

  // Right: the pane of a line or the presence, the exit and disconnect keys.
  auto* droite = new QWidget(compte);
  auto* info = new QVBoxLayout(droite);
  lblInformation_ = Etiquette("lblInformation", droite);
  info->addWidget(lblInformation_);
  pnlDroite_ = new QFrame(droite);
  pnlDroite_->setObjectName("pnlDroite");
  auto* pane = new QVBoxLayout(pnlDroite_);
  lblDroite_Acces_ = Etiquette("lblDroite_Acces", pnlDroite_);
  lblDroite_Acces_->setWordWrap(true);
  btnDroite_Fermer_ = new TZoneClic("btnDroite_Fermer", pnlDroite_);
  auto* entete = new QHBoxLayout;
  entete->addWidget(lblDroite_Acces_, 1);
  entete->addWidget(btnDroite_Fermer_, 0, Qt::AlignTop);
  pane->addLayout(entete);
  lblDroite_Validite_ = Etiquette("lblDroite_Validite", pnlDroite_);
  lblDroite_Validite_->setWordWrap(true);
  pane->addWidget(lblDroite_Validite_);
  // Time and sessions have rows of their own because a right can show both at once.
  auto* compteurs = new QGridLayout;
  lblDroite_Restant_ = Etiquette("lblDroite_Restant", pnlDroite_);
  lblDroite_Consomme_ = Etiquette("lblDroite_Consomme", pnlDroite_);
  tempsRestant_ = CreerBlocTemps("Restant", pnlDroite_);
  tempsConsomme_ = CreerBlocTemps("Consomme", pnlDroite_);
  lblSeanceRestante_ = Etiquette("lblSeanceRestante", pnlDroite_);
  lblSeanceConsommee_ = Etiquette("lblSeanceConsommee", pnlDroite_);
  for (QLabel* l : {lblDroite_Restant_, lblDroite_Consomme_}) l->setProperty("titreDroite", true);
  for (QLabel* l : {lblSeanceRestante_, lblSeanceConsommee_}) {
    l->setProperty("seances", true);
    l->setAlignment(Qt::AlignCenter);
  }
  compteurs->addWidget(lblDroite_Restant_, 0, 0);
  compteurs->addWidget(tempsRestant_.bloc, 1, 0);
  compteurs->addWidget(lblSeanceRestante_, 2, 0);
  compteurs->addWidget(lblDroite_Consomme_, 3, 0);
  compteurs->addWidget(tempsConsomme_.bloc, 4, 0);
  compteurs->addWidget(lblSeanceConsommee_, 5, 0);
  pane->addLayout(compteurs);
  pane->addStretch();
  info->addWidget(pnlDroite_);
  info->addStretch(1);
  btnSortie_ = new QPushButton("Sortie", droite);
  btnSortie_->setObjectName("btnSortie");
  btnDeconnexion_ = new QPushButton(droite);
  btnDeconnexion_->setObjectName("btnDeconnexion");
  info->addWidget(btnSortie_);
  info->addWidget(btnDeconnexion_);
  colonnes->addWidget(droite, 34);

  connect(btnDroite_Fermer_, &TZoneClic::clicked, this, [this] { btnDroite_FermerClick(); });
  connect(btnSortie_, &QPushButton::clicked, this, [this] { btnSortieClick(); });
  // The disconnect key and the back picture take the same path, so both clear the member's data.
  connect(btnDeconnexion_, &QPushButton::clicked, this, [this] { Reinitialiser(); });
  connect(btnRetour_, &TZoneClic::clicked, this, [this] { Reinitialiser(); });
  connect(btnQuitter_, &TZoneClic::clicked, this, [this] { close(); });

  // The helpers can run only from here, once the widgets they touch exist.
  for (auto& b : lstBouton_) ViderLigne(b);
  CacherDroite();
  btnSortie_->hide();
  Disposer();
}

void TfrmPrincipale::DefinirLibelles() {
  lblClient_->setText("...");
  // ViderLigne clears these numbers again; LireClient writes them back for the places that hold a
  // right.
  for (int n = 1; n <= NOMBRE_LIGNES; ++n) Ligne(n).lblNumero->setText(QString::number(n));
  for (TBlocTemps* b : {&tempsRestant_, &tempsConsomme_}) {
    // The units are indexed as CreerBlocTemps fills them: 0 for hours, 1 for minutes, 2 for
    // seconds.
    b->unites[0]->setText(Texte(1052));
    b->unites[1]->setText(Texte(1345));
    b->unites[2]->setText(Texte(7004));
  }
  lblMesAbonnements_->setText(Texte(7000));
  lblInformation_->setText(Texte(7001));
  btnDeconnexion_->setText(Texte(4573));
}

// Makes all the reads in one operation, then fills the screen from the copies. An exception from a
// query leaves this method before the member's fields and lines are changed, so the screen never
// mixes two cards.
void TfrmPrincipale::LireClient(std::int64_t idCarte) {
  // Hidden before the reads, so that a failing query cannot leave it shown from an earlier card.
  btnQuitter_->hide();
  std::optional<TEnr_CarteClient> carte;
  ChampImage photo;
  std::optional<TEnr_Passage> passage;
  {
    // The block ends the operation before any message or drawing, so the transaction is not held
    // open meanwhile.
    cardkiosk::TOperationKiosque op(Lien(), ModeTransaction::Lecture);
    carte = LireCarteClient(op.sql(), idCarte);
    if (carte) {
      photo = PhotoClient(op.sql(), carte->idClient);
      for (TEnr_DroitLigne& d : carte->droits) {
        if (d.idACT > 0) LireRestant(op.sql(), d);
      }
      passage = PassageOuvertDuJour(op.sql(), carte->idClient);
    }
    op.Valider();
  }
  // Covers both an unknown number and a card that is not marked valid, since the query filters on
  // both.
  if (!carte) {
    Message(Texte(7002), 3);
    Reinitialiser();
    return;
  }

  idClient_ = carte->idClient;
  idCCT_ = carte->idCCT;
  lblClient_->setText(Q(carte->sNom + " " + carte->sPrenom));
  // Emptied first: without a photo, or with bytes Qt cannot decode, it stays null and
  // AfficherPhoto draws the grey figure instead of an earlier member's face.
  photo_ = QPixmap();
  if (photo && !photo->empty()) {
    photo_.loadFromData(reinterpret_cast<const uchar*>(photo->data()), static_cast<uint>(photo->size()));
  }
  AfficherPhoto();
  // Only a client of type 3 gets the picture that closes the window.
  if (carte->iType == 3) btnQuitter_->show();

  for (int n = 1; n <= NOMBRE_LIGNES; ++n) {
    TEnr_BoutonP& b = lstBouton_[static_cast<std::size_t>(n - 1)];
    const TEnr_DroitLigne& d = carte->droits[static_cast<std::size_t>(n - 1)];
    if (d.idACT <= 0) {
      ViderLigne(b);
      continue;
    }
    // Kept for btnClick_1Click, which builds the pane from it without another query.
    b.donnees = d;
    b.lblNumero->setText(QString::number(n));
    b.lblNom->setText(Q(d.Nom));
    b.lblValidite->setText(Q(TexteValidite(d.Fin)));
    b.lblTemps->setText(Q(TexteRestantLigne(d, Traductions())));
    b.btnClick->show();
    // It must lie above the frame's labels to receive the touch.
    b.btnClick->raise();
    MarquerLigne(b, true);
  }

  // 0 stands for no open passage; AfficherPresence and btnSortieClick both test for it.
  Passage_id_ = passage ? passage->id : 0;
  Passage_Entree_ = passage ? passage->Entree : DateHeure();
  DemarrerInactivite();
  btnDeconnexion_->show();
  AfficherPresence();
}

// Borrows the pane's first time block for the time since the entry, without the titles used for a
// right. The duration is worked out at each call: an entry at 09:00:00 seen at 10:02:05 shows 1,
// 02 and 05.
void TfrmPrincipale::AfficherPresence() {
  CacherDroite();
  if (Passage_id_ == 0) {
    btnSortie_->hide();
    return;
  }
  MontrerBloc(tempsRestant_, DecouperDuree(SecondesDepuis(Passage_Entree_, DateHeure::Maintenant())));
  lblDroite_Validite_->setText(Texte(7003));
  lblDroite_Validite_->show();
  pnlDroite_->show();
  btnSortie_->show();
}

// Hides each part as well as the pane. A child hidden by itself stays hidden when its parent is
// shown again, so a caller that shows the pane gets only the parts it has asked for.
void TfrmPrincipale::CacherDroite() {
  for (QWidget* w : std::initializer_list<QWidget*>{
           lblDroite_Acces_, lblDroite_Validite_, lblDroite_Restant_, lblDroite_Consomme_, tempsRestant_.bloc,
           tempsConsomme_.bloc, lblSeanceRestante_, lblSeanceConsommee_, btnDroite_Fermer_}) {
    w->hide();
  }
  pnlDroite_->hide();
}

// Replaces whatever the pane shows by the detail of one line, numbered from 1. Empty places do not
// get here by touch, as ViderLigne hides their click area.
void TfrmPrincipale::btnClick_1Click(int ligne) {
  // Paired with DemarrerInactivite at the end: a return added in between would have to start it
  // again.
  ArreterInactivite();
  CacherDroite();
  const TEnr_Panneau p = ContenuPanneau(Ligne(ligne).donnees, Traductions());
  // A right with neither count, such as one without limit, shows only its name and validity, with
  // no titles above an empty space.
  if (p.bTemps || p.bSeances) {
    lblDroite_Restant_->setText(Q(p.sTitreRestant));
    lblDroite_Consomme_->setText(Q(p.sTitreConsomme));
    lblDroite_Restant_->show();
    lblDroite_Consomme_->show();
  }
  // This block and the next can both run: with 3600 seconds and 5 sessions left, the pane shows 1,
  // 00, 00 and also 005, under the titles for sessions.
  if (p.bTemps) {
    MontrerBloc(tempsRestant_, p.restant);
    MontrerBloc(tempsConsomme_, p.consomme);
  }
  if (p.bSeances) {
    lblSeanceRestante_->setText(Q(p.sSeancesRestantes));
    lblSeanceConsommee_->setText(Q(p.sSeancesConsommees));
    lblSeanceRestante_->show();
    lblSeanceConsommee_->show();
  }
  lblDroite_Acces_->setText(Q(p.sAcces));
  lblDroite_Validite_->setText(Q(p.sValidite));
  lblDroite_Acces_->show();
  lblDroite_Validite_->show();
  btnDroite_Fermer_->show();
  pnlDroite_->show();
  // The keys stay away while a line's detail is open: the close picture leads back to them.
  btnSortie_->hide();
  btnDeconnexion_->hide();
  DemarrerInactivite();
}

// Goes from a line's detail back to the presence. The disconnect key returns in every case, the
// exit key only with an open passage, which AfficherPresence decides.
void TfrmPrincipale::btnDroite_FermerClick() {
  RelancerInactivite();
  btnDeconnexion_->show();
  AfficherPresence();
}

// Records the exit in a write operation of its own and forgets the passage only after it is
// validated. On an error the passage and the key stay as they were, so the member can try again.
void TfrmPrincipale::btnSortieClick() {
  if (Passage_id_ == 0) return;
  RelancerInactivite();
  // The message outlives the try block, so the operation has ended before anything is logged or
  // shown.
  std::string erreur;
  try {
    cardkiosk::TOperationKiosque op(Lien(), ModeTransaction::Ecriture);
    FermerPassage(op.sql(), Passage_id_);
    op.Valider();
  } catch (const std::exception& e) {
    erreur = MessageErreurSql(e);
  }
  if (!erreur.empty()) {
    cardkiosk::EcrireLog("btnSortieClick: " + erreur);
    Message(erreur, 5);
    return;
  }
  // Without this a second touch would write a later exit time on the same passage.
  Passage_id_ = 0;
  Passage_Entree_ = DateHeure();
  Message(Texte(6999), 0);
  CacherDroite();
  btnSortie_->hide();
  btnDeconnexion_->show();
}

// Takes a place back to empty. The stored data and the click area must go along with the texts,
// otherwise a touch could still open the right of the member before.
void TfrmPrincipale::ViderLigne(TEnr_BoutonP& b) {
  b.lblNumero->clear();
  b.lblNom->clear();
  b.lblValidite->clear();
  b.lblTemps->clear();
  b.btnClick->hide();
  b.donnees = {};
  MarquerLigne(b, false);
}

// Ends an account, whether by the disconnect key, the back picture or a card that was not found.
// All that belongs to the member is cleared before RetourAccueil, so nothing of it remains for the
// next card.
void TfrmPrincipale::Reinitialiser() {
  idClient_ = 0;
  idCCT_ = 0;
  Passage_id_ = 0;
  Passage_Entree_ = DateHeure();
  photo_ = QPixmap();
  lblClient_->setText("....");
  imgClient_->clear();
  btnQuitter_->hide();
  for (auto& b : lstBouton_) ViderLigne(b);
  CacherDroite();
  btnSortie_->hide();
  // An open line detail may have hidden this key, and the next account needs it.
  btnDeconnexion_->show();
  RetourAccueil();
}

// Scales from the stored original and not from the label's picture, so repeated resizing does not
// blur it.
void TfrmPrincipale::AfficherPhoto() {
  // At a height of 800 the side is 256 pixels, or less when the left column is narrower than 296,
  // and it never drops below 40.
  const int cote = std::max(40, std::min(pnlGauche_->width() - 40, height() * 32 / 100));
  imgClient_->setFixedSize(cote, cote);
  const QPixmap image = photo_.isNull()
                            ? ImagePictogramme(Pictogramme::SansPhoto, QSize(cote, cote))
                            : photo_.scaled(cote, cote, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  imgClient_->setPixmap(image);
}

bool TfrmPrincipale::eventFilter(QObject* objet, QEvent* evenement) {
  if (evenement->type() == QEvent::Resize) {
    for (auto& b : lstBouton_) {
      if (objet == b.Image) {
        // The area takes the frame's own rectangle, whose origin is 0, 0, because it is the
        // frame's child.
        b.btnClick->setGeometry(b.Image->rect());
        b.btnClick->raise();
      }
    }
  }
  // The event is passed on and not consumed, so the frame still handles its own resize.
  return TfrmKiosqueCarte::eventFilter(objet, evenement);
}

void TfrmPrincipale::resizeEvent(QResizeEvent* evenement) {
  TfrmKiosqueCarte::resizeEvent(evenement);
  Disposer();
}

// Recomputes what depends on the window's height; it runs at the end of the constructor and after
// each resize.
void TfrmPrincipale::Disposer() {
  // Sizes follow the screen's height, so that 1280 x 800 and 1920 x 1080 read alike.
  const int u = std::max(12, height() / 54);
  // Each arg fills the lowest marker still left, so removing the last use of one would shift all
  // the sizes after it. With u = 20 the markers 1 to 7 become 30, 25, 10, 20, 50, 50 and 25.
  // Marker 7 is half of marker 5, which rounds the number's square into a disc; keep the two in
  // step.
  PanneauCompte()->setStyleSheet(
      QString("#pnlCompte { background: #eef2f7; }"
              "#pnlGauche { background: #12355b; }"
              "#pnlGauche QLabel { color: #ffffff; }"
              "#pnlGauche #lblClient { font-size: %1px; font-weight: bold; }"
              "#pnlGauche #lblHeure2 { font-size: %2px; font-weight: bold; }"
              "#lblMesAbonnements, #lblInformation { font-size: %1px; font-weight: bold; color: #12355b; }"
              "QFrame[ligne=\"true\"] { background: #ffffff; border: 2px solid #c9d3de; border-radius: %3px; }"
              "QFrame[ligne=\"true\"][vide=\"true\"] { background: #f4f6f9; border: 2px dashed #d5dde6; }"
              "QFrame[ligne=\"true\"] QLabel { border: none; background: transparent; color: #1d2935; font-size: %4px; }"
              "QFrame[ligne=\"true\"] QLabel[numero=\"true\"] { color: #ffffff; font-size: %1px; font-weight: bold;"
              " min-width: %5px; max-width: %5px; min-height: %5px; max-height: %5px; border-radius: %7px; }"
              "QFrame[ligne=\"true\"] QLabel[numero=\"true\"][actif=\"true\"] { background: #12355b; }"
              "QFrame[ligne=\"true\"] QLabel[nomAcces=\"true\"] { font-weight: bold; font-size: %2px; color: #12355b; }"
              "QFrame[ligne=\"true\"] QLabel[tempsLigne=\"true\"] { color: #1e7a4a; font-weight: bold; }"
              "#pnlDroite { background: #ffffff; border: 2px solid #c9d3de; border-radius: %3px; }"
              "#pnlDroite QLabel { border: none; background: transparent; color: #1d2935; font-size: %4px; }"
              "#pnlDroite #lblDroite_Acces { font-size: %1px; font-weight: bold; color: #12355b; }"
              "#pnlDroite #lblDroite_Validite { font-size: %2px; }"
              "#pnlDroite QLabel[titreDroite=\"true\"] { font-size: %2px; font-weight: bold; color: #12355b;"
              " padding-top: %3px; }"
              "#pnlDroite QLabel[valeurTemps=\"true\"], #pnlDroite QLabel[seances=\"true\"] { font-size: %6px;"
              " font-weight: bold; color: #1e7a4a; }"
              "#pnlDroite QLabel[unite=\"true\"] { font-size: %4px; color: #5b6b7b; }"
              "QPushButton { font-size: %2px; font-weight: bold; color: #ffffff; border: none; border-radius: %3px;"
              " padding: %3px; }"
              "#btnSortie { background: #1e9e5a; }"
              "#btnDeconnexion { background: #12355b; }")
          .arg(u * 3 / 2)
          .arg(u * 5 / 4)
          .arg(u / 2)
          .arg(u)
          .arg(u * 5 / 2)
          .arg(u * 5 / 2)
          .arg(u * 5 / 4));
  // The pictures are drawn again at the new size, not stretched, so their lines stay sharp.
  const QSize picto(u * 4, u * 4);
  btnRetour_->setFixedSize(picto);
  btnRetour_->setPixmap(ImagePictogramme(Pictogramme::Retour, picto));
  btnQuitter_->setFixedSize(picto);
  btnQuitter_->setPixmap(ImagePictogramme(Pictogramme::Quitter, picto));
  btnDroite_Fermer_->setFixedSize(u * 3, u * 3);
  btnDroite_Fermer_->setPixmap(ImagePictogramme(Pictogramme::Fermer, QSize(u * 3, u * 3)));
  // The photo's side also follows the window's height, so it is refreshed here too.
  AfficherPhoto();
}

}  // namespace valdrix::accessview
