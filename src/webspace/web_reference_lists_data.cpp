/*
 * Runs the SELECT behind each reference list and copies the rows into plain structures. The
 * two-column lists share LireLibelles, and the others build their own records. Each function reads
 * its rowset to the end before returning, so the caller gets a vector independent of the
 * statement, empty when no row matches. Columns are fetched by name, but the braces fill the
 * structure by position, so a field moved in the header must be moved here too.
 */
#include "webspace/web_reference_lists_data.hpp"

#include "db/row_reader.hpp"

#include <soci/soci.h>

namespace valdrix {

std::vector<TEnr_Ville> LireVilles(soci::session& sql) {
  // Without ORDER BY the cities come in whatever order the database gives them.
  soci::rowset<soci::row> lignes = (sql.prepare << "SELECT VIL_ID, VIL_CP, VIL_NOM, VIL_PAYS FROM VILLE");
  std::vector<TEnr_Ville> villes;
  for (const soci::row& r : lignes) {
    // Three of the four fields are strings, so swapping two of them would still compile.
    villes.push_back({EntierColonne(r, "VIL_ID"), TexteColonne(r, "VIL_CP"), TexteColonne(r, "VIL_NOM"),
                      TexteColonne(r, "VIL_PAYS")});
  }
  return villes;
}

namespace {

// `requete` must select both columns under the names given. `bUtilisable` keeps its default of
// true, so a query for a list with unusable values has to filter them out itself.
std::vector<TEnr_Libelle> LireLibelles(soci::session& sql, const char* requete, const char* colonneId,
                                       const char* colonneLibelle) {
  soci::rowset<soci::row> lignes = (sql.prepare << requete);
  std::vector<TEnr_Libelle> liste;
  for (const soci::row& r : lignes) liste.push_back({EntierColonne(r, colonneId), TexteColonne(r, colonneLibelle)});
  return liste;
}

}  // namespace

std::vector<TEnr_Libelle> LireCivilites(soci::session& sql) {
  return LireLibelles(sql, "SELECT CIV_ID, CIV_LIBELLE FROM CIVILITE ORDER BY CIV_LIBELLE", "CIV_ID", "CIV_LIBELLE");
}

std::vector<TEnr_Libelle> LireNiveaux(soci::session& sql) {
  // Levels are not sorted, unlike the civilities.
  return LireLibelles(sql, "SELECT NIVE_ID, NIVE_LIBELLE FROM NIVEAU", "NIVE_ID", "NIVE_LIBELLE");
}

std::vector<TEnr_Libelle> LireCategoriesPoint(soci::session& sql) {
  return LireLibelles(sql,
                      "SELECT CAP_ID, CAP_LIBELLE FROM CATEGORIE_POINT WHERE CAP_NE_PAS_UTILISER = 0 "
                      "ORDER BY CAP_LIBELLE",
                      "CAP_ID", "CAP_LIBELLE");
}

std::vector<TEnr_Libelle> LireEtablissements(soci::session& sql) {
  // A centre with 2 is left out and one with 3 is kept; NULL is left out too.
  return LireLibelles(sql, "SELECT CTR_ID, CTR_NOM FROM CENTRE WHERE CTR_GENERATOR > 2", "CTR_ID", "CTR_NOM");
}

std::vector<TEnr_Employe> LireEmployes(soci::session& sql) {
  soci::rowset<soci::row> lignes = (sql.prepare << "SELECT EMP_ID, EMP_NOM, EMP_PRENOM, EMP_SORTIE FROM EMPLOYE");
  std::vector<TEnr_Employe> employes;
  for (const soci::row& r : lignes) {
    employes.push_back({EntierColonne(r, "EMP_ID"), TexteColonne(r, "EMP_NOM"), TexteColonne(r, "EMP_PRENOM"),
                        r.get_indicator("EMP_SORTIE") != soci::i_null});
  }
  return employes;
}

std::vector<TEnr_Parametre> LireParametres(soci::session& sql, std::int64_t idListe) {
  // SOCI binds by reference, so the value needs a named variable that outlives the execution of
  // the statement.
  const long long liste = idListe;
  soci::rowset<soci::row> lignes =
      (sql.prepare << "SELECT PARA_ID, PARA_LIBELLE, PARA_DEFAUT, PARA_NE_PAS_UTILISER FROM PARAMETRES "
                      "WHERE PARA_IDPLIS = :liste ORDER BY PARA_LIBELLE",
       soci::use(liste, "liste"));
  std::vector<TEnr_Parametre> parametres;
  for (const soci::row& r : lignes) {
    // Values not to be used are returned with their flag, leaving the choice to the caller: one
    // command sends the flag as it is, another inverts it. Any number but 0 sets it, so 1 and -1
    // count alike.
    parametres.push_back({EntierColonne(r, "PARA_ID"), TexteColonne(r, "PARA_LIBELLE"),
                          BooleenColonne(r, "PARA_DEFAUT"), EntierColonne(r, "PARA_NE_PAS_UTILISER") != 0});
  }
  return parametres;
}

std::vector<TEnr_ListeParametres> LireListesParametres(soci::session& sql) {
  soci::rowset<soci::row> lignes =
      (sql.prepare << "SELECT PLIS_ID, PLIS_LIBELLE, PLIS_OBLIGATOIRE, PLIS_UNIQUE, PLIS_AJOUT, PLIS_DROIT "
                      "FROM PARAMETRES_LISTE ORDER BY PLIS_LIBELLE");
  std::vector<TEnr_ListeParametres> listes;
  for (const soci::row& r : lignes) {
    // The four flags are all booleans and follow the order of the structure's fields.
    listes.push_back({EntierColonne(r, "PLIS_ID"), TexteColonne(r, "PLIS_LIBELLE"), BooleenColonne(r, "PLIS_OBLIGATOIRE"),
                      BooleenColonne(r, "PLIS_UNIQUE"), BooleenColonne(r, "PLIS_AJOUT"),
                      BooleenColonne(r, "PLIS_DROIT")});
  }
  return listes;
}

std::vector<TEnr_ParametrePersonne> LireParametresPersonne(soci::session& sql, std::int64_t idClient) {
  const long long client = idClient;
  soci::rowset<soci::row> lignes =
      (sql.prepare << "SELECT CPAR_ID, PARA_ID, PARA_LIBELLE, PARA_IDPLIS FROM CLIENTS_PARAMETRES "
                      "INNER JOIN PARAMETRES ON (PARA_ID = CPAR_IDPARA) WHERE CPAR_IDCLI = :client",
       soci::use(client, "client"));
  std::vector<TEnr_ParametrePersonne> valeurs;
  for (const soci::row& r : lignes) {
    valeurs.push_back({EntierColonne(r, "CPAR_ID"), EntierColonne(r, "PARA_ID"), EntierColonne(r, "PARA_IDPLIS"),
                       TexteColonne(r, "PARA_LIBELLE")});
  }
  return valeurs;
}

std::vector<TEnr_Tva> LireTauxTva(soci::session& sql) {
  soci::rowset<soci::row> lignes =
      (sql.prepare << "SELECT TVA_ID, TVA_LIBELLE, TVA_TAUX, TVA_LETTRE FROM TVA WHERE TVA_NE_PAS_UTILISER = 0 "
                      "ORDER BY TVA_LIBELLE");
  std::vector<TEnr_Tva> taux;
  for (const soci::row& r : lignes) {
    // The rate is read as a Montant, the type the JSON side expects.
    taux.push_back({EntierColonne(r, "TVA_ID"), TexteColonne(r, "TVA_LIBELLE"), MontantColonne(r, "TVA_TAUX"),
                    TexteColonne(r, "TVA_LETTRE")});
  }
  return taux;
}

std::vector<TEnr_ModePaiement> LireModesPaiement(soci::session& sql) {
  soci::rowset<soci::row> lignes =
      (sql.prepare << "SELECT MOD_ID, MOD_LIBELLE, MOD_TYPE, MOD_RIB FROM MODE_PAIEMENT WHERE MOD_NE_PAS_UTILISER = 0 "
                      "ORDER BY MOD_LIBELLE");
  std::vector<TEnr_ModePaiement> modes;
  for (const soci::row& r : lignes) {
    modes.push_back({EntierColonne(r, "MOD_ID"), TexteColonne(r, "MOD_LIBELLE"), Entier32Colonne(r, "MOD_TYPE"),
                     BooleenColonne(r, "MOD_RIB")});
  }
  return modes;
}

}  // namespace valdrix
