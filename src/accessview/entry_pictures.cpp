/*
 * Paints the kiosk's four pictures in code and provides a label that emits a signal when it is
 * clicked. Shapes are placed by fractions of the side of a centred square, so a picture keeps its
 * proportions when the size changes.
 */
#include "accessview/entry_pictures.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace valdrix::accessview {

namespace {

const QColor BLEU_NUIT(0x12, 0x35, 0x5b);
const QColor ROUGE(0xc0, 0x39, 0x2b);
const QColor GRIS(0xb8, 0xc2, 0xcc);

}  // namespace

QPixmap ImagePictogramme(Pictogramme quoi, QSize taille) {
  // A painter cannot work on a null pixmap, so an empty size becomes 1 x 1.
  QPixmap image(taille.expandedTo(QSize(1, 1)));
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal c = std::min(image.width(), image.height());
  // The largest centred square: an image of 100 x 60 gives c = 60, at x = 20 and y = 0.
  const QRectF carre((image.width() - c) / 2, (image.height() - c) / 2, c, c);
  const QRectF dedans = carre.adjusted(c * 0.26, c * 0.26, -c * 0.26, -c * 0.26);
  // The stroke is 9% of the side but at least 2 pixels: a side of 20 would give 1.8 and gets 2.
  QPen trait(Qt::white, std::max<qreal>(2, c * 0.09), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  switch (quoi) {
    case Pictogramme::Retour: {
      p.setBrush(BLEU_NUIT);
      p.setPen(Qt::NoPen);
      p.drawEllipse(carre.adjusted(1, 1, -1, -1));
      p.setPen(trait);
      const qreal y = dedans.center().y();
      p.drawLine(QPointF(dedans.left(), y), QPointF(dedans.right(), y));
      p.drawLine(QPointF(dedans.left(), y), QPointF(dedans.left() + dedans.width() * 0.45, dedans.top()));
      p.drawLine(QPointF(dedans.left(), y), QPointF(dedans.left() + dedans.width() * 0.45, dedans.bottom()));
      break;
    }
    case Pictogramme::Fermer:
      p.setBrush(BLEU_NUIT);
      p.setPen(Qt::NoPen);
      p.drawEllipse(carre.adjusted(1, 1, -1, -1));
      p.setPen(trait);
      p.drawLine(dedans.topLeft(), dedans.bottomRight());
      p.drawLine(dedans.topRight(), dedans.bottomLeft());
      break;
    case Pictogramme::Quitter:
      p.setBrush(ROUGE);
      p.setPen(Qt::NoPen);
      p.drawEllipse(carre.adjusted(1, 1, -1, -1));
      p.setPen(trait);
      p.setBrush(Qt::NoBrush);
      // Qt counts in sixteenths of a degree, counter-clockwise from three o'clock. The arc starts
      // at 120 degrees and runs 300, ending at 60, which leaves a gap at the top for the upright
      // line.
      p.drawArc(dedans, 120 * 16, 300 * 16);
      p.drawLine(QPointF(dedans.center().x(), dedans.top() - c * 0.05), dedans.center());
      break;
    case Pictogramme::SansPhoto: {
      p.setBrush(GRIS);
      p.setPen(Qt::NoPen);
      const QRectF tete(carre.center().x() - c * 0.18, carre.top() + c * 0.12, c * 0.36, c * 0.36);
      p.drawEllipse(tete);
      QPainterPath corps;
      corps.moveTo(carre.left() + c * 0.12, carre.bottom());
      // The control points lie at half height, but the curve peaks at 0.625 of the side, below the
      // head, which ends at 0.48.
      corps.cubicTo(carre.left() + c * 0.12, carre.top() + c * 0.5, carre.right() - c * 0.12,
                    carre.top() + c * 0.5, carre.right() - c * 0.12, carre.bottom());
      corps.closeSubpath();
      p.drawPath(corps);
      break;
    }
  }
  return image;
}

TZoneClic::TZoneClic(const QString& nom, QWidget* parent) : QLabel(parent) {
  setObjectName(nom);
  setCursor(Qt::PointingHandCursor);
  setAlignment(Qt::AlignCenter);
}

void TZoneClic::mouseReleaseEvent(QMouseEvent* evenement) {
  QLabel::mouseReleaseEvent(evenement);
  // Sliding off the label before letting go cancels the click.
  if (evenement->button() == Qt::LeftButton && rect().contains(evenement->position().toPoint())) {
    emit clicked();
  }
}

}  // namespace valdrix::accessview
