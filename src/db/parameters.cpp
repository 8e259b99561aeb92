/*
 * Works out at start which centre, station and VALDRIX row belong to this machine, and loads what
 * depends on them into the shared ConfigInterface, ListeCentre and ListeMateriel.
 * InitialiserParametre drives the sequence on the main connection, and each step relies on values
 * left by the earlier ones. The station id selects the devices, the server id names the working
 * folder, and that folder is handed to the logo step of the centre list. Failures come back as a
 * result with a reason, apart from the final clearing of T_PLANNING_TV, which is only logged.
 */
#include "db/parameters.hpp"

#include "base/config.hpp"
#include "base/log.hpp"
#include "base/paths.hpp"
#include "base/system.hpp"
#include "base/translations.hpp"
#include "db/centres.hpp"
#include "db/hardware.hpp"
#include "db/row_reader.hpp"
#include "db/transaction.hpp"
#include "db/working_folder.hpp"

#include <soci/soci.h>

namespace valdrix {

const char* const RAISON_AUCUN_ETABLISSEMENT = "Initialisation: aucun établissement trouvé";
const char* const RAISON_AUCUNE_STATION = "Initialisation: aucune station trouvée";
const char* const RAISON_AUCUNE_CONFIGURATION = "Initialisation: Aucune configuration trouvée";
const char* const RAISON_LISTE_ETABLISSEMENTS = "Initialisation: Liste des établissements";

namespace {

// Ends with a space because LireConfigurationServeur appends its own WHERE and ORDER BY. With
// FIRST 1, that ORDER BY decides which row wins. A column read there by name must be listed here.
const char* const SELECT_VALDRIX =
    "SELECT FIRST 1 VLDR_ID, VLDR_PORT, VLDR_LIGNE, VLDR_INT_SECURITE, VLDR_PLG_CONFIRMER_ACTIVE, "
    "VLDR_PLG_CONFIRMER, VLDR_PLG_CHANGER_TACHE, VLDR_PLG_ANNULER, VLDR_PLG_FORCER_ANNULATION, "
    "VLDR_PLG_BLOQUER_PASSAGE, VLDR_PLG_FORCER_ATTENTE, VLDR_BOR_LANCEMENT_AUTO, "
    "VLDR_PLG_DELAI_INACTIF, VLDR_PLG_DELAI_GENERAL, VLDR_PORT_2 FROM VALDRIX ";

// The main connection is closed when the start sequence ends, whatever its outcome; later uses
// open it again.
class FinConnexion {
 public:
  explicit FinConnexion(TdmInterface& dm) : dm_(dm) {}
  ~FinConnexion() { dm_.DeconnecterBase(); }
  FinConnexion(const FinConnexion&) = delete;
  FinConnexion& operator=(const FinConnexion&) = delete;

 private:
  TdmInterface& dm_;
};

}  // namespace

// The two functions query the system at each call, so nothing is fixed when the object is built.
IdentiteMachine IdentiteSysteme() {
  return {[] { return NomOrdinateur(); }, [] { return AdresseIPLocale(""); }};
}

TParametresBase::TParametresBase(std::shared_ptr<TdmInterface> dm, IdentiteMachine machine)
    : dm_(std::move(dm)), machine_(std::move(machine)) {}

ResultatParametres TParametresBase::InitialiserParametre() {
  TEnr_Interface& c = ConfigInterface();
  if (!dm_->ConnecterBase()) return {false, Traductions()[2754]};
  // Declared only once the connection is open, so every return below closes it and the failed
  // connection above does not. The session reference taken next must not be used after this method
  // ends.
  FinConnexion fin(*dm_);
  soci::session& sql = dm_->dbBrenk();

  // Reset to -1, the "not found" value tested below, so that a new start does not keep the ids of
  // the previous one.
  c.idStation = -1;
  c.iCodeCentre = -1;
  c.sNomStation = machine_.NomOrdinateur();
  TrouverStation(sql);

  ResultatParametres resultat{true, {}};
  if (c.iCodeCentre == -1) {
    EcrireFichierLog("InitialiserParametre: centre non trouvé");
    resultat = {false, RAISON_AUCUN_ETABLISSEMENT};
  }
  if (c.idStation == -1) {
    EcrireFichierLog("InitialiserParametre: Station non trouvée");
    resultat = {false, RAISON_AUCUNE_STATION};
  }
  if (!resultat.bSucces) return resultat;

  // A failure past this point would leave the server half configured: it stops the start.
  try {
    {
      // This transaction covers only the inner block: it ends before the loaders below open their
      // own on the same connection.
      TTransaction transaction(sql, ModeTransaction::Lecture);
      std::string version;
      soci::indicator iVersion = soci::i_ok;
      sql << "SELECT RDB$GET_CONTEXT('USER_SESSION', 'BRK_VERSION') FROM RDB$DATABASE",
          soci::into(version, iVersion);
      // The context variable is null when the session never set it; the version is then stored as
      // empty text.
      c.sVersionBase = iVersion == soci::i_null ? std::string() : version;

      if (!LireConfigurationServeur(sql)) return {false, RAISON_AUCUNE_CONFIGURATION};
      // Needs the idServeur just read, and must come before ChargerListeCentre, which passes this
      // path on when it writes the logos.
      c.sCheminTemporaire =
          AvecSeparateurFinal(PreparerDossierTravail(DossierTempSysteme(), c.idServeur).string());
    }
    if (!ChargerListeCentre()) return {false, RAISON_LISTE_ETABLISSEMENTS};
    if (ListeCentre().empty()) {
      // Nothing would hold the sale defaults, and every request addresses a centre.
      EcrireFichierLog("InitialiserParametre: aucun établissement dans la liste");
      return {false, RAISON_LISTE_ETABLISSEMENTS};
    }
    // The result is ignored on purpose of the flow: a database without default values still
    // starts, while an SQL error thrown here reaches the catch and stops the start.
    ChargerValeursParDefaut(sql);
    // The reason stays empty here; the detail has already been logged by the method itself.
    if (!ChargerConfigurationMaterielle()) return {false, {}};
    // The hook is optional, and an empty std::function would throw if called. An exception from
    // the hook itself stops the start like any other in this block.
    if (catalogue_.MiseEnCacheImageTep) catalogue_.MiseEnCacheImageTep(sql);
  } catch (const std::exception& e) {
    const std::string message = std::string("InitialiserParametre: ") + e.what();
    EcrireFichierLog(message);
    return {false, message};
  }

  // Reached only when everything above has succeeded. The method catches its own database errors,
  // so the result stays a success even if the delete fails.
  ViderPlanningTV(sql);
  return resultat;
}

void TParametresBase::ViderListes() {
  // Only the kiosk catalogue is emptied. ListeCentre and ListeMateriel keep their content until
  // their loaders clear them at the next load.
  if (catalogue_.Vider) catalogue_.Vider();
}

// The back office on Windows stores station names in capitals, while a Linux host name is
// usually in lower case: the name is compared ignoring case, here and in VALDRIX.
bool TParametresBase::TrouverStation(soci::session& sql) {
  TEnr_Interface& c = ConfigInterface();
  const std::string nom = c.sNomStation;
  long long station = -1;
  soci::indicator iStation = soci::i_ok;
  // Without a forced centre, the centres are tried in order of CTR_ID and the first one with a
  // station of this name wins. If the same name exists in centres 3 and 5, centre 3 is taken.
  if (c.iCodeCentreForce == -1) {
    try {
      TTransaction transaction(sql, ModeTransaction::Lecture);
      std::vector<int> centres;
      soci::rowset<int> lignes =
          (sql.prepare << "SELECT CTR_ID FROM CENTRE WHERE CTR_GENERATOR > 2 ORDER BY CTR_ID");
      // The ids are copied out first, so the station queries do not run in the middle of reading
      // this result.
      for (int centre : lignes) centres.push_back(centre);
      for (const int centre : centres) {
        // Set before the search, so after a failed search it holds the last centre tried. Only
        // idStation tells whether a station was found.
        c.iCodeCentre = centre;
        // The centre must also have a SERVEUR_WEB row to count. The CAST gives the parameter a
        // type, which Firebird cannot deduce inside UPPER.
        sql << "SELECT FIRST 1 STA_ID FROM STATION WHERE (STA_IDCTR = :centre) AND "
               "(UPPER(STA_NOM) = UPPER(CAST(:nom AS VARCHAR(250)))) AND EXISTS(SELECT 1 FROM SERVEUR_WEB WHERE "
               "SWEB_CREATION_IDCTR = STA_IDCTR)",
            soci::into(station, iStation), soci::use(centre, "centre"), soci::use(nom, "nom");
        if (sql.got_data() && iStation != soci::i_null) {
          c.idStation = station;
          return true;
        }
      }
    } catch (const std::exception& e) {
      EcrireFichierLog(std::string("InitialiserParametre (Station): ") + e.what());
    }
    return false;
  }
  // A forced centre is taken as it is, without the CTR_GENERATOR and SERVEUR_WEB conditions of the
  // search above. It stays set even when the station is not found.
  c.iCodeCentre = c.iCodeCentreForce;
  try {
    TTransaction transaction(sql, ModeTransaction::Lecture);
    const int centre = c.iCodeCentreForce;
    sql << "SELECT FIRST 1 STA_ID FROM STATION WHERE (STA_IDCTR = :centre) AND "
           "(UPPER(STA_NOM) = UPPER(CAST(:nom AS VARCHAR(250))))",
        soci::into(station, iStation), soci::use(centre, "centre"), soci::use(nom, "nom");
    if (sql.got_data() && iStation != soci::i_null) {
      c.idStation = station;
      return true;
    }
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("InitialiserParametre (Station centre forcé): ") + e.what());
  }
  return false;
}

bool TParametresBase::LireConfigurationServeur(soci::session& sql) {
  TEnr_Interface& c = ConfigInterface();
  soci::row ligne;
  bool trouve = false;
  // An id set in advance is final: if that row is missing, there is no fallback to the address
  // search.
  if (c.idValdrix >= 0) {
    const long long id = c.idValdrix;
    sql << std::string(SELECT_VALDRIX) + "WHERE VLDR_ID = :id", soci::into(ligne),
        soci::use(id, "id");
    trouve = sql.got_data();
  } else {
    // VLDR_ADRESSE may list several addresses or computer names: a part of it is enough.
    const std::string adresse = machine_.AdresseIPLocale();
    const std::string nom = machine_.NomOrdinateur();
    // A column holding "accueil;caisse" matches a machine named "CAISSE". When several rows match,
    // the lowest VLDR_ID is used.
    sql << std::string(SELECT_VALDRIX) +
               "WHERE (VLDR_ADRESSE IS NOT NULL) AND "
               "((POSITION(CAST(:adresse AS VARCHAR(250)), VLDR_ADRESSE) > 0) OR "
               "(POSITION(UPPER(CAST(:nom AS VARCHAR(250))), UPPER(VLDR_ADRESSE)) > 0)) "
               "ORDER BY VLDR_ID",
        soci::into(ligne), soci::use(adresse, "adresse"), soci::use(nom, "nom");
    trouve = sql.got_data();
    // The second choice is a row naming no machine at all, with a null or blank address, which can
    // serve any server.
    if (!trouve) {
      sql << std::string(SELECT_VALDRIX) +
                 "WHERE ((VLDR_ADRESSE IS NULL) OR (TRIM(VLDR_ADRESSE) = '')) ORDER BY VLDR_ID",
          soci::into(ligne);
      trouve = sql.got_data();
    }
  }
  if (!trouve) {
    EcrireFichierLog("InitialiserParametre: configuration non trouvée");
    // Clears the id left by an earlier start, so that it does not pass for the current one.
    c.idServeur = -1;
    return false;
  }
  c.idServeur = EntierColonne(ligne, "VLDR_ID");
  c.iPort = Entier32Colonne(ligne, "VLDR_PORT");
  c.iNombreLigne = Entier32Colonne(ligne, "VLDR_LIGNE");
  c.iPort2 = Entier32Colonne(ligne, "VLDR_PORT_2");
  c.InterfaceWeb_IdSite = TexteColonne(ligne, "VLDR_INT_SECURITE");
  c.Planning_ConfirmationNouvelle = BooleenColonne(ligne, "VLDR_PLG_CONFIRMER_ACTIVE");
  c.Planning_ConfirmationActive = BooleenColonne(ligne, "VLDR_PLG_CONFIRMER");
  c.Planning_Changement = BooleenColonne(ligne, "VLDR_PLG_CHANGER_TACHE");
  c.Planning_Annulation = BooleenColonne(ligne, "VLDR_PLG_ANNULER");
  c.Planning_ForcerAnnulation = BooleenColonne(ligne, "VLDR_PLG_FORCER_ANNULATION");
  c.Planning_BloquerPassage = BooleenColonne(ligne, "VLDR_PLG_BLOQUER_PASSAGE");
  c.Planning_Attente = BooleenColonne(ligne, "VLDR_PLG_FORCER_ATTENTE");
  c.Borne_LancementAutomatique = BooleenColonne(ligne, "VLDR_BOR_LANCEMENT_AUTO");
  c.Planning_Delai_Inactif = Entier32Colonne(ligne, "VLDR_PLG_DELAI_INACTIF");
  c.Planning_Delai_General = Entier32Colonne(ligne, "VLDR_PLG_DELAI_GENERAL");
  // These three do not come from the row: each successful read sets them again to the same values.
  c.ServeurWeb_PalettePrimaire = "brenkPalettePrimary";
  c.ServeurWeb_PaletteAccent = "pink";
  c.ServeurWeb_Noir = false;
  return true;
}

// Rebuilds the list in the order that centre indexes refer to: the forced centre first, then the
// others by name. An error makes the result false but does not stop the remaining steps, so the
// list may be partly filled when false is returned.
bool TParametresBase::ChargerListeCentre() {
  std::vector<TEnr_Centre>& liste = ListeCentre();
  liste.clear();
  const TEnr_Interface& c = ConfigInterface();
  bool reussi = true;
  auto erreur = [&reussi](const std::exception& e) {
    EcrireFichierLog(std::string("ChargerListeCentre: ") + e.what());
    reussi = false;
  };
  try {
    soci::session& sql = dm_->dbBrenk();
    TTransaction transaction(sql, ModeTransaction::Lecture);
    // soci::use keeps a reference to its variable, so the value is held in a local that outlives
    // both queries.
    const int force = c.iCodeCentreForce;
    if (force > 0) {
      // Has its own try, so that the other centres are still read if this query fails.
      try {
        soci::rowset<soci::row> lignes =
            (sql.prepare << std::string("SELECT ") + COLONNES_CENTRE + " FROM CENTRE WHERE CTR_ID = :centre",
             soci::use(force, "centre"));
        for (const soci::row& ligne : lignes) liste.push_back(CentreDepuisLigne(ligne));
      } catch (const std::exception& e) {
        erreur(e);
      }
    }
    try {
      // Leaving out the forced id keeps that centre from appearing twice.
      soci::rowset<soci::row> lignes =
          (sql.prepare << std::string("SELECT ") + COLONNES_CENTRE +
                              " FROM CENTRE WHERE (CTR_GENERATOR > 2) AND (CTR_ID <> :force) "
                              "ORDER BY CTR_NOM",
           soci::use(force, "force"));
      for (const soci::row& ligne : lignes) liste.push_back(CentreDepuisLigne(ligne));
    } catch (const std::exception& e) {
      erreur(e);
    }

    const std::string temp = AvecSeparateurFinal(DossierTempSysteme().string());
    for (TEnr_Centre& centre : liste) {
      // One try per centre: a failure skips the rest of the work for that centre only, and the
      // loop goes on to the next.
      try {
        LireNumerotationComptable(sql, centre);
        centre.sTemporaire = temp;
        EcrireLogoCentre(sql, c.sCheminTemporaire, centre.CodeCentre);
      } catch (const std::exception& e) {
        erreur(e);
      }
    }
  } catch (const std::exception& e) {
    erreur(e);
  }
  return reussi;
}

// Has no catch of its own: SQL errors go up to InitialiserParametre. False means there was no
// defaults row or no centre to receive it.
bool TParametresBase::ChargerValeursParDefaut(soci::session& sql) {
  std::vector<TEnr_Centre>& liste = ListeCentre();
  TTransaction transaction(sql, ModeTransaction::Lecture);
  soci::row ligne;
  sql << "SELECT FIRST 1 MOD_ID, MOD_LIBELLE, MOD_TYPE, MOD_COMPTE, DEV_ID, DEV_IDNUM, "
         "DEV_COMPTE, TVA_ID, TVA_LIBELLE, TVA_TAUX, TVA_COMPTE, CAP_ID, CAP_LIBELLE, CAP_COMPTE, "
         "CAP_TRANSFERT FROM VALEUR_PAR_DEFAUT",
      soci::into(ligne);
  if (!sql.got_data() || liste.empty()) return false;
  // The single row is decoded into the first centre and copied from there, so all centres start
  // with the same defaults.
  DefautsDepuisLigne(ligne, liste.front());
  for (std::size_t i = 1; i < liste.size(); ++i) CopierDefauts(liste.front(), liste[i]);
  return true;
}

bool TParametresBase::ChargerConfigurationMaterielle() {
  std::vector<TEnr_ConfigMaterielle>& liste = ListeMateriel();
  liste.clear();
  try {
    soci::session& sql = dm_->dbBrenk();
    TTransaction transaction(sql, ModeTransaction::Lecture);
    // Set by TrouverStation, which must have run first: the devices are those linked to this
    // station.
    const long long station = ConfigInterface().idStation;
    // The filter keeps categories with one of the seven low bits set, or from 2048 up. So 130
    // passes (130 and 127 share bit 2), 2048 passes, and 128 alone does not.
    soci::rowset<soci::row> lignes =
        (sql.prepare << "SELECT STM_NUMPORT, STM_TYPE_PORT, MAT_CATEGORIE, MAT_SER_VITESSE, "
                        "MAT_SER_STOP, MAT_SER_PARITE, MAT_SER_DONNEE, MAT_SER_RTS, MAT_SER_DTR, "
                        "MAT_SEQ_INIT, MAT_SEQ_NORMAL, MAT_SEQ_LF, MAT_SEQ_COUPE, MAT_SEQ_TIROIR, "
                        "MAT_SEQ_CHEQUE_ON, MAT_SEQ_CHEQUE_OFF, MAT_SEQ_CHARSET, MAT_SEQ_TAILLE, "
                        "MAT_SEQ_EJECT, MAT_SEQ_DEBUTCB, MAT_SEQ_FINCB, STM_ID, MAT_LIBELLE "
                        "FROM STATION_MATERIEL INNER JOIN MATERIEL ON (MAT_ID = STM_IDMAT) "
                        "WHERE (STM_IDSTA = :station) AND ((BIN_AND(MAT_CATEGORIE, 127) > 0) OR "
                        "(MAT_CATEGORIE >= 2048)) ORDER BY STM_ID",
         soci::use(station, "station"));
    for (const soci::row& ligne : lignes) liste.push_back(MaterielDepuisLigne(ligne));
    transaction.Valider();
    return true;
  } catch (const std::exception& e) {
    // Drops the rows already read, so a failure leaves no devices rather than part of them.
    liste.clear();
    EcrireFichierLog(std::string("ChargerConfigurationMaterielle: ") + e.what());
    return false;
  }
}

void TParametresBase::ViderPlanningTV(soci::session& sql) {
  // Changes queued while no planning screen could show them are stale at a new start.
  try {
    // A separate write transaction, since the steps before it only read through theirs.
    TTransaction transaction(sql, ModeTransaction::Ecriture);
    sql << "DELETE FROM T_PLANNING_TV";
    transaction.Valider();
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("InitialiserParametre (T_PLANNING_TV): ") + e.what());
  }
}

}  // namespace valdrix
