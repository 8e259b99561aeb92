/*
 * Draws the kiosk's pictures in code, at whatever size is asked, and provides a label that acts as
 * a button. Most of the drawing functions take a transparent canvas from Toile, set smoothing with
 * Preparer and place their shapes as fractions of the size, so the proportions hold when the size
 * changes. Frames and pen widths are mostly fixed in pixels. Each function returns a finished
 * pixmap and keeps no state; TImageBouton adds the click signal that a plain QLabel lacks.
 */
#include "groupgate/group_pictures.hpp"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace valdrix::groupgate {

namespace {

const QColor BLEU_NUIT(0x12, 0x35, 0x5b);
const QColor VERT(0x1e, 0x9e, 0x5a);
const QColor ORANGE(0xe0, 0x6c, 0x1b);
const QColor GRIS(0xb8, 0xc2, 0xcc);
const QColor BLANC(Qt::white);

// The size is raised to at least 1 by 1 because QPainter cannot paint on a null pixmap. The fill
// is needed too: a new pixmap's content is undefined, and it would show around the rounded
// corners.
QPixmap Toile(QSize taille) {
  QPixmap image(taille.expandedTo(QSize(1, 1)));
  image.fill(Qt::transparent);
  return image;
}

void Preparer(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
}

// The floor of 8 pixels keeps the size valid when a picture is tiny: a computed size of 2 becomes
// 8.
QFont Police(int pixels) {
  QFont f("DejaVu Sans");
  f.setPixelSize(std::max(8, pixels));
  f.setBold(true);
  return f;
}

// A thick arrow inside `zone`, pointing right or left.
void Fleche(QPainter& p, QRectF zone, bool versDroite, const QColor& couleur) {
  // The outline is built at the origin, pointing right, then moved into the zone. In a zone of 100
  // by 50 the shaft is 16 high, from y 17 to 33, and the head starts at x 58 and ends in a tip at
  // x 100.
  const qreal l = zone.width(), h = zone.height();
  QPainterPath f;
  const qreal corps = h * 0.32, pointe = l * 0.42;
  f.moveTo(0, h / 2 - corps / 2);
  f.lineTo(l - pointe, h / 2 - corps / 2);
  f.lineTo(l - pointe, 0);
  f.lineTo(l, h / 2);
  f.lineTo(l - pointe, h);
  f.lineTo(l - pointe, h / 2 + corps / 2);
  f.lineTo(0, h / 2 + corps / 2);
  f.closeSubpath();
  QTransform t;
  t.translate(zone.left(), zone.top());
  // The scale mirrors x around 0 and the translation brings the result back: x becomes l - x, so
  // the tip lands on the left edge. Without the translation the arrow would lie outside the zone,
  // to its left.
  if (!versDroite) {
    t.translate(l, 0);
    t.scale(-1, 1);
  }
  p.fillPath(t.map(f), couleur);
}

}  // namespace

QPixmap ImageSens(bool entree, bool actif, QSize taille) {
  QPixmap image = Toile(taille);
  QPainter p(&image);
  Preparer(p);
  // A pen of 5 spills 2.5 pixels outside the line it follows, so an inset of 3 keeps the border
  // uncut.
  const QRectF cadre = QRectF(image.rect()).adjusted(3, 3, -3, -3);
  const QColor couleur = entree ? VERT : ORANGE;
  p.setPen(QPen(actif ? couleur.darker(130) : GRIS, 5));
  p.setBrush(actif ? couleur : QColor(0xf4, 0xf6, 0xf8));
  p.drawRoundedRect(cadre, 18, 18);
  const QColor trait = actif ? BLANC : GRIS.darker(120);
  // The door on the side of the club, the arrow going into it or out of it.
  const qreal h = cadre.height();
  // The door spans 68 to 82 % of the width and the arrow 14 to 60 %, so they never touch; the word
  // starts at 68 % of the height, below both.
  const QRectF porte(cadre.left() + cadre.width() * 0.68, cadre.top() + h * 0.12,
                     cadre.width() * 0.14, h * 0.52);
  p.setPen(QPen(trait, 5));
  p.setBrush(Qt::NoBrush);
  p.drawRect(porte);
  // The entry flag doubles as the direction: right, towards the door, for an entry, and left, away
  // from it, for an exit.
  Fleche(p, QRectF(cadre.left() + cadre.width() * 0.14, cadre.top() + h * 0.2,
                   cadre.width() * 0.46, h * 0.36),
         entree, trait);
  p.setPen(trait);
  p.setFont(Police(static_cast<int>(h * 0.2)));
  p.drawText(QRectF(cadre.left(), cadre.top() + h * 0.68, cadre.width(), h * 0.28),
             Qt::AlignCenter, entree ? "ENTRÉE" : "SORTIE");
  return image;
}

// Draws a grid of 3 columns by 4 rows with a gap of 5 pixels around each key. At 300 by 400 a cell
// is 100 by 100 and a digit key 90 by 90.
QPixmap ImageClavier(QSize taille) {
  QPixmap image = Toile(taille);
  QPainter p(&image);
  Preparer(p);
  const qreal l = taille.width() / 3.0, h = taille.height() / 4.0;
  const char* touches[4][3] = {{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}, {"0", "", ""}};
  p.setFont(Police(static_cast<int>(h * 0.5)));
  for (int ligne = 0; ligne < 4; ++ligne) {
    for (int col = 0; col < 3; ++col) {
      QRectF touche(col * l + 5, ligne * h + 5, l - 10, h - 10);
      // VALIDER covers the last two cells of the bottom row, so the third is skipped. With cells
      // of 100 it runs from x 105 to 295, ending level with the keys above.
      if (ligne == 3 && col == 1) touche.setWidth(2 * l - 10);
      if (ligne == 3 && col == 2) continue;
      const bool valider = ligne == 3 && col == 1;
      p.setPen(QPen(valider ? VERT.darker(130) : BLEU_NUIT.lighter(150), 3));
      p.setBrush(valider ? VERT : BLANC);
      p.drawRoundedRect(touche, 14, 14);
      p.setPen(valider ? BLANC : BLEU_NUIT);
      p.drawText(touche, Qt::AlignCenter, valider ? "VALIDER" : touches[ligne][col]);
    }
  }
  return image;
}

// Draws only the empty panel, without a number.
QPixmap ImageCompteur(QSize taille) {
  QPixmap image = Toile(taille);
  QPainter p(&image);
  Preparer(p);
  p.setPen(QPen(BLEU_NUIT, 4));
  p.setBrush(QColor(0x0b, 0x1f, 0x36));
  p.drawRoundedRect(QRectF(image.rect()).adjusted(2, 2, -2, -2), 14, 14);
  return image;
}

QPixmap ImagePictogramme(Pictogramme quoi, QSize taille) {
  QPixmap image = Toile(taille);
  QPainter p(&image);
  Preparer(p);
  const QRectF cadre = QRectF(image.rect()).adjusted(3, 3, -3, -3);
  // Symbols are scaled on the shorter side, so they keep their shape and fit in a frame that is
  // not square. At 100 by 60 the frame is 94 by 54, c is 54 and r about 15.
  const qreal c = std::min(cadre.width(), cadre.height());
  const QColor fond = quoi == Pictogramme::Quitter ? QColor(0xc0, 0x39, 0x2b)
                      : quoi == Pictogramme::Effacer ? ORANGE
                                                     : BLEU_NUIT.lighter(140);
  p.setPen(QPen(BLANC, 3));
  p.setBrush(fond);
  p.drawRoundedRect(cadre, 14, 14);
  p.setPen(QPen(BLANC, std::max<qreal>(4, c * 0.08), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  const QPointF m = cadre.center();
  const qreal r = c * 0.28;
  switch (quoi) {
    case Pictogramme::Retour:
      Fleche(p, QRectF(m.x() - r, m.y() - r * 0.8, 2 * r, 1.6 * r), false, BLANC);
      break;
    case Pictogramme::Effacer:
      p.drawLine(QPointF(m.x() - r * 0.7, m.y() - r * 0.7), QPointF(m.x() + r * 0.7, m.y() + r * 0.7));
      p.drawLine(QPointF(m.x() + r * 0.7, m.y() - r * 0.7), QPointF(m.x() - r * 0.7, m.y() + r * 0.7));
      break;
    case Pictogramme::Quitter:
      // Qt counts arcs in sixteenths of a degree, counterclockwise from three o'clock. Starting at
      // 120 and turning 300 ends at 60, which leaves a gap of 60 degrees at the top for the
      // vertical stroke of the power symbol.
      p.drawArc(QRectF(m.x() - r, m.y() - r, 2 * r, 2 * r), 120 * 16, 300 * 16);
      p.drawLine(QPointF(m.x(), m.y() - r * 1.15), QPointF(m.x(), m.y() - r * 0.1));
      break;
    case Pictogramme::Configuration: {
      // A gear: a ring with eight teeth.
      for (int i = 0; i < 8; ++i) {
        // Each tooth is the same upward stroke, turned around the centre by 45 degrees more than
        // the last. Save and restore keep the turns from adding up and put the origin back for the
        // circles, which are placed by m.
        p.save();
        p.translate(m);
        p.rotate(i * 45.0);
        p.drawLine(QPointF(0, -r * 0.75), QPointF(0, -r * 1.15));
        p.restore();
      }
      p.drawEllipse(m, r * 0.75, r * 0.75);
      p.drawEllipse(m, r * 0.25, r * 0.25);
      break;
    }
  }
  return image;
}

// The opaque gradient covers the whole pixmap, so no transparent fill is needed first.
QPixmap ImageGauche(QSize taille) {
  QPixmap image(taille.expandedTo(QSize(1, 1)));
  QPainter p(&image);
  QLinearGradient degrade(0, 0, 0, taille.height());
  degrade.setColorAt(0, BLEU_NUIT);
  degrade.setColorAt(1, QColor(0x0a, 0x1c, 0x30));
  p.fillRect(image.rect(), degrade);
  return image;
}

QPixmap ImageSansPhoto(QSize taille) {
  QPixmap image = Toile(taille);
  QPainter p(&image);
  Preparer(p);
  const QRectF cadre(image.rect());
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x2c, 0x50, 0x78));
  p.drawRoundedRect(cadre, 16, 16);
  p.setBrush(QColor(0x9f, 0xb6, 0xcd));
  const qreal c = std::min(cadre.width(), cadre.height());
  const QPointF m = cadre.center();
  p.drawEllipse(QPointF(m.x(), m.y() - c * 0.14), c * 0.18, c * 0.18);
  // Half a turn from 0 keeps the upper half of the ellipse, flat side down, as shoulders. In a
  // square of 200 they go from y 116 to 176, just below the head, which ends at 108.
  p.drawChord(QRectF(m.x() - c * 0.34, m.y() + c * 0.08, c * 0.68, c * 0.6), 0, 180 * 16);
  return image;
}

TImageBouton::TImageBouton(const char* nom, QWidget* parent) : QLabel(parent) {
  setObjectName(nom);
  setCursor(Qt::PointingHandCursor);
  setAlignment(Qt::AlignCenter);
}

// Qt sends the release to the widget that was pressed even if the pointer has left it, so the
// position is checked: sliding off before letting go cancels the click. Other buttons emit
// nothing.
void TImageBouton::mouseReleaseEvent(QMouseEvent* evenement) {
  QLabel::mouseReleaseEvent(evenement);
  if (evenement->button() == Qt::LeftButton && rect().contains(evenement->position().toPoint())) {
    emit clicked();
  }
}

}  // namespace valdrix::groupgate
