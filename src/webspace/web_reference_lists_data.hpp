#pragma once
// What the reference lists of a person's record read from the club database. Plain functions
// on the caller's connection and transaction; they throw the database's errors.

#include "base/amount.hpp"

#include <soci/session.h>

#include <cstdint>
#include <string>
#include <vector>

namespace valdrix {

// A city of the VILLE table: a postal code and its town, as a record points to them.
struct TEnr_Ville {
  std::int64_t id = 0;
  std::string CodePostal;
  std::string Nom;
  std::string Pays;
};

std::vector<TEnr_Ville> LireVilles(soci::session& sql);

// A row of a short list read as it stands: civilities, discount levels, point categories,
// centres. `bUtilisable` is false for a value kept only for the records that hold it.
struct TEnr_Libelle {
  std::int64_t id = 0;
  std::string Libelle;
  bool bUtilisable = true;
};

std::vector<TEnr_Libelle> LireCivilites(soci::session& sql);
std::vector<TEnr_Libelle> LireNiveaux(soci::session& sql);
std::vector<TEnr_Libelle> LireCategoriesPoint(soci::session& sql);
// The centres a member may choose (CTR_GENERATOR above 2).
std::vector<TEnr_Libelle> LireEtablissements(soci::session& sql);

struct TEnr_Employe {
  std::int64_t id = 0;
  std::string Nom;
  std::string Prenom;
  bool bParti = false;
};

std::vector<TEnr_Employe> LireEmployes(soci::session& sql);

// A value of one of the club's parameter lists.
struct TEnr_Parametre {
  std::int64_t id = 0;
  std::string Libelle;
  bool bDefaut = false;
  bool bNePasUtiliser = false;
};

std::vector<TEnr_Parametre> LireParametres(soci::session& sql, std::int64_t idListe);

// One of the club's parameter lists and the rules of its use.
struct TEnr_ListeParametres {
  std::int64_t id = 0;
  std::string Libelle;
  bool bObligatoire = false;
  bool bUnique = false;
  bool bAjout = false;
  bool bDroit = false;
};

std::vector<TEnr_ListeParametres> LireListesParametres(soci::session& sql);

// A value a person holds in one of the lists.
struct TEnr_ParametrePersonne {
  std::int64_t id = 0;
  std::int64_t idParametre = 0;
  std::int64_t idListe = 0;
  std::string Libelle;
};

std::vector<TEnr_ParametrePersonne> LireParametresPersonne(soci::session& sql, std::int64_t idClient);

struct TEnr_Tva {
  std::int64_t id = 0;
  std::string Libelle;
  Montant Taux;
  std::string Lettre;
};

std::vector<TEnr_Tva> LireTauxTva(soci::session& sql);

struct TEnr_ModePaiement {
  std::int64_t id = 0;
  std::string Libelle;
  std::int32_t Type = 0;
  bool bRib = false;
};

std::vector<TEnr_ModePaiement> LireModesPaiement(soci::session& sql);

}  // namespace valdrix
