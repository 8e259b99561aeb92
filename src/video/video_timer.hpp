#pragma once
// The small round countdown shown beside a playing video: a 100 x 100 window clipped to a
// circle, a ring of 12 segments stepping once a second around the time left as "nn:ss".

#include <QTimer>
#include <QWidget>

class QLabel;

namespace valdrix {

class TfrmVideoTimer final : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmVideoTimer(QWidget* parent = nullptr);

  // Shows `iTemps` seconds left and counts down; at zero the window hides itself.
  void InitialiserFenetre(int iTemps);
  void ArreterTimer();

  int SecondesRestantes() const { return iTempsRestant_; }
  int Etape() const { return iEtape_; }
  QString Texte() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Seconde();
  void Afficher();

  QTimer timSeconde_;
  QLabel* lblTemps_;
  int iTempsRestant_ = 0;
  int iEtape_ = 0;  // lit segments of the ring, 0..11
};

}  // namespace valdrix
