/*
 * Gives the configuration a sensor that exists in the database. A configured sensor has its
 * sectors read; one that is not found is set to -1, which leads to the creation branch within the
 * same call. Exceptions end here, logged and returned as text.
 */
#include "groupgate/sensor_setup.hpp"

#include "cardkiosk/kiosk_log.hpp"
#include "db/sql_errors.hpp"
#include "groupgate/group_data.hpp"

namespace valdrix::groupgate {

std::optional<std::string> CreerCapteur(cardkiosk::TLienBase& lien,
                                        cardkiosk::TEnr_ConfigServeur& config,
                                        const std::filesystem::path& dossierProgramme) {
  try {
    if (config.idCapteur != -1) {
      cardkiosk::TOperationKiosque lecture(lien, ModeTransaction::Lecture);
      if (const auto secteurs = LireSecteursCapteur(lecture.sql(), config.idCapteur)) {
        config.idSecteurEntree = secteurs->idEntree;
        config.idSecteurSortie = secteurs->idSortie;
      } else {
        config.idCapteur = -1;
      }
    }
    if (config.idCapteur == -1) {
      cardkiosk::TOperationKiosque ecriture(lien, ModeTransaction::Ecriture);
      const TEnr_Capteur capteur = InsererCapteur(ecriture.sql(), config.CodeCentre, config.idStation);
      ecriture.Valider();
      // Copied only once the insertion is validated, so a failed one leaves idCapteur at -1 and a
      // later call tries the creation again.
      config.idCapteur = capteur.idCapteur;
      config.idSecteurEntree = capteur.idSecteurEntree;
      config.idSecteurSortie = capteur.idSecteurSortie;
      cardkiosk::EcrireCapteur(dossierProgramme, config.idCapteur);
    }
  } catch (const std::exception& e) {
    const std::string message = MessageErreurSql(e);
    cardkiosk::EcrireLog("CreerCapteur: " + message);
    return message;
  }
  return std::nullopt;
}

}  // namespace valdrix::groupgate
