#pragma once
// The staff's dialog `TfrmConfiguration`: the sensor's entry and exit sectors, chosen among the
// club's sectors.

#include "cardkiosk/kiosk_config.hpp"
#include "cardkiosk/kiosk_database.hpp"

#include <QDialog>

#include <cstdint>

class QListWidget;

namespace valdrix::groupgate {

enum class ChoixSecteurs { Identiques, Inchanges, AModifier };
ChoixSecteurs JugerSecteurs(std::int64_t entree, std::int64_t sortie,
                            const cardkiosk::TEnr_ConfigServeur& config);

class TfrmConfiguration : public QDialog {
  Q_OBJECT
 public:
  TfrmConfiguration(cardkiosk::TLienBase& lien, const cardkiosk::TEnr_ConfigServeur& config,
                    QWidget* parent);

 private:
  void InitialiserFenetre();
  void btnOkClick();

  cardkiosk::TLienBase& lien_;
  const cardkiosk::TEnr_ConfigServeur& config_;
  QListWidget* lstEntree_;
  QListWidget* lstSortie_;
};

}  // namespace valdrix::groupgate
