#pragma once
// A self-closing notice on a chosen monitor: the operator sees which physical screen is which.
// Window thread only.

#include <QRect>
#include <QString>

#include <chrono>
#include <memory>

class QTimer;
class QWidget;

namespace valdrix {

// Closes `frmMsg` once, when its delay has passed. Destroying it stops the timer.
class TMessageTimer {
 public:
  TMessageTimer(QWidget& frmMsg, std::chrono::milliseconds delai);
  ~TMessageTimer();
  TMessageTimer(const TMessageTimer&) = delete;
  TMessageTimer& operator=(const TMessageTimer&) = delete;

 private:
  void timArretTimer();

  QWidget& frmMsg_;
  std::unique_ptr<QTimer> timArret_;
};

// Delay of a notice shown for `secondes`; one second when `secondes` <= 0.
std::chrono::milliseconds DelaiMessageTemporaire(int secondes);

// Top-left corner of a notice on `moniteur`, given where the window system would put it: 50
// pixels below the monitor's top; horizontally where it was, except that a notice sticking out
// past the monitor's right edge ends on the monitor's centre line, and one starting left of the
// monitor starts on its left edge.
QPoint PositionMessageTemporaire(const QRect& moniteur, const QRect& parDefaut);

// Shows `texte` modally in an "Information" notice with one "OK" button, always on top, on
// monitor `moniteur` (0 the first; an unknown monitor is the primary one), and closes it after
// `secondes` or when "OK" is pressed.
void AfficherMessageTemporaire(const QString& texte, int secondes, int moniteur);

}  // namespace valdrix
