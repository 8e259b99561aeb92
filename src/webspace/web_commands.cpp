/*
 * Holds the table of the web space's commands, with small functions that search it and work out
 * the numbers of a request and its answer. Each row ties a number to a label, an access level and
 * the function that serves it. NumeroDispatch turns a received type into a dispatch number,
 * ChercherCommandeWeb finds the row of a number, and TypeRenvoye picks the type of the answer from
 * both numbers. The table is constant, so nothing here changes at run time. Serving a listed
 * command means replacing the nullptr in its row.
 */
#include "webspace/web_commands.hpp"

#include "webspace/web_account.hpp"
#include "webspace/web_banks_cities.hpp"
#include "webspace/web_catalogue.hpp"
#include "webspace/web_direct_sale.hpp"
#include "webspace/web_fitness.hpp"
#include "webspace/web_history.hpp"
#include "webspace/web_login.hpp"
#include "webspace/web_payment.hpp"
#include "webspace/web_reference_lists.hpp"
#include "webspace/web_registration.hpp"
#include "webspace/web_server.hpp"

#include <array>

namespace valdrix {
namespace {

// Marks a command open to anyone, such as 20001 IDENTIFICATION, which has to be reachable before a
// log-in. The lists 20101 to 20116 and the bank and city commands 21016 to 21018 are open too,
// since a person who is registering has no account yet.
constexpr AccesCommande O = AccesCommande::Ouverte;
// Marks a command for members. The level is only data here: the lookup below hands back the row
// without checking it, so the code that runs a command has to do so. Neighbours can differ, as
// 20124 ListerParametre is O and 20125 ListerParametreClient is M, so choose the level of a new
// row rather than copy it.
constexpr AccesCommande M = AccesCommande::Membre;

// Sorted by number. A command without its function is known to the browser applications but
// not served by this server yet.
constexpr std::array COMMANDES{
    TCommandeWeb{20001, "IDENTIFICATION", O, &Identification},
    TCommandeWeb{20003, "LISTE_DES_TACHES", M, nullptr},
    TCommandeWeb{20004, "LISTE_DES_RESERVATIONS_DISPONIBLES", M, nullptr},
    TCommandeWeb{20005, "LISTE_DES_RESERVATIONS_ACTIVES", M, nullptr},
    TCommandeWeb{20006, "FICHE_D_ENTRAINEMENT", M, nullptr},
    TCommandeWeb{20007, "DETAIL_DE_LA_FICHE_DENTRAINEMENT", M, nullptr},
    TCommandeWeb{20008, "DETAIL_DU_BILAN", M, nullptr},
    TCommandeWeb{20009, "DETAIL_DU_TEST", M, nullptr},
    TCommandeWeb{20010, "LISTE_DES_CURES", M, nullptr},
    TCommandeWeb{20011, "DETAIL_DE_LA_CURE", M, nullptr},
    TCommandeWeb{20012, "LISTE_DES_RESERVATIONS_ACTIVES_POUR_UNE_TACHE_ET_UNE_DATE", M, nullptr},
    TCommandeWeb{20013, "CONFIGURATION_DU_SERVEUR", O, &ConfigurationDuServeur},
    TCommandeWeb{20014, "BILAN", M, &ListerBilan},
    TCommandeWeb{20015, "TEST", M, &ListerTest},
    TCommandeWeb{20016, "FICHE_CLIENT_SEULE", M, &FicheClient},
    TCommandeWeb{20017, "LISTE_DES_MESSAGES_A_LIRE", M, nullptr},
    TCommandeWeb{20018, "LISTE_DES_ACCES_ACTIFS", M, nullptr},
    TCommandeWeb{20019, "LISTE_DES_PASSAGES", M, nullptr},
    TCommandeWeb{20020, "LISTE_DES_PRELEVEMENTS", M, nullptr},
    TCommandeWeb{20021, "LISTE_DES_ECHEANCES", M, nullptr},
    TCommandeWeb{20022, "LISTE_DES_FACTURES", M, nullptr},
    TCommandeWeb{20023, "LISTE_DU_FINANCIER", M, nullptr},
    TCommandeWeb{20024, "LISTE_DES_POINTS", M, nullptr},
    TCommandeWeb{20025, "ECHEANCIER_SEPA", M, nullptr},
    TCommandeWeb{20030, "PLANNING_EMPLOYE", M, nullptr},
    TCommandeWeb{20031, "TABLEAU_DE_BORD_1", M, nullptr},
    TCommandeWeb{20032, "TABLEAU_DE_BORD_2", M, nullptr},
    TCommandeWeb{20033, "FINANCIER", M, nullptr},
    TCommandeWeb{20034, "RECAPITULATIF_EMPLOYE", M, nullptr},
    TCommandeWeb{20035, "LECTURE_DU_SOLDE_DE_POINT_DUN_CLIENT", M, nullptr},
    TCommandeWeb{20036, "RETRAIT_DE_POINT_DUN_CLIENT", M, nullptr},
    TCommandeWeb{20101, "CIVILITE", O, &Lister_ParametreClient<20101>},
    TCommandeWeb{20102, "PROFESSION", O, &Lister_ParametreClient<20102>},
    TCommandeWeb{20103, "VILLE", O, &ListerVilles},
    TCommandeWeb{20104, "SITUATION_FAMILIALE", O, &Lister_ParametreClient<20104>},
    TCommandeWeb{20105, "EMPLOYE", O, &Lister_ParametreClient<20105>},
    TCommandeWeb{20106, "GROUPE_CLIENT", O, &Lister_ParametreClient<20106>},
    TCommandeWeb{20107, "NIVEAU_DE_REMISE", O, &Lister_ParametreClient<20107>},
    TCommandeWeb{20108, "TYPE_DE_PROSPECT", O, &Lister_ParametreClient<20108>},
    TCommandeWeb{20109, "MOYEN_POUR_CONNAITRE_LETABLISSEMENT", O, &Lister_ParametreClient<20109>},
    TCommandeWeb{20110, "ENDROIT_OU_LE_CLIENT_A_PRATIQUE", O, &Lister_ParametreClient<20110>},
    TCommandeWeb{20111, "MOTIVATION", O, &Lister_ParametreClient<20111>},
    TCommandeWeb{20112, "CRITERE", O, &Lister_ParametreClient<20112>},
    TCommandeWeb{20113, "CRITERE_2", O, &Lister_ParametreClient<20113>},
    TCommandeWeb{20114, "CRITERE_3", O, &Lister_ParametreClient<20114>},
    TCommandeWeb{20115, "CRITERE_4", O, &Lister_ParametreClient<20115>},
    TCommandeWeb{20116, "CRITERE_5", O, &Lister_ParametreClient<20116>},
    TCommandeWeb{20117, "ARTICLE", O, &ListerArticle},
    TCommandeWeb{20118, "TVA", O, &ListerTVA},
    TCommandeWeb{20119, "MODE_PAIEMENT", O, &ListerModePaiement},
    TCommandeWeb{20120, "CATEGORIE_DE_POINT", O, &ListerCategoriePoint},
    TCommandeWeb{20121, "GROUPE_POUR_LES_TACHES", O, nullptr},
    TCommandeWeb{20122, "LIEU_POUR_LES_TACHES", O, nullptr},
    TCommandeWeb{20123, "ListerParametreListe", O, &ListerParametreListe},
    TCommandeWeb{20124, "ListerParametre", O, &ListerParametre},
    TCommandeWeb{20125, "ListerParametreClient", M, &ListerParametreClient},
    TCommandeWeb{20126, "AjouterParametreClient", M, &AjouterParametreClient},
    TCommandeWeb{20201, "MOT_DE_PASSE", M, &ModifierMDP},
    TCommandeWeb{20202, "LECTURE_MESSAGE", M, nullptr},
    TCommandeWeb{20203, "MODIFICATION_DE_LA_FICHE_CLIENT", M, &ModifierFicheClient},
    TCommandeWeb{20204, "MODIFICATION_DE_LA_RESERVATION", M, nullptr},
    TCommandeWeb{20301, "RESERVATION", M, nullptr},
    TCommandeWeb{20302, "AjouterVente", M, &AjouterVente},
    TCommandeWeb{20303, "CREATION_DUNE_FICHE_CLIENT", O, &AjouterClient},
    TCommandeWeb{20401, "DEMANDE_DE_CODE", O, &DemandeDeCode},
    TCommandeWeb{20402, "DECONNEXION", M, &DeconnexionWeb},
    TCommandeWeb{20501, "RECHERCHE_DE_CLIENTS", M, nullptr},
    TCommandeWeb{20502, "REQUETE_SQL", M, nullptr},
    TCommandeWeb{21001, "LIEUX_ACTIFS", M, nullptr},
    TCommandeWeb{21002, "ECRIRE_DONNEES_CLIENT", M, nullptr},
    TCommandeWeb{21003, "LIRE_DONNEES_CLIENT", M, nullptr},
    TCommandeWeb{21004, "AJOUTE_DES_POINTS_A_UN_CLIENT", M, nullptr},
    TCommandeWeb{21005, "CHANGEMENT_DU_MOT_DE_PASSE_DUN_CLIENT", M, &ChangerMDPClient},
    TCommandeWeb{21006, "PAYBOX_FORM", M, &Paybox_Vente},
    TCommandeWeb{21007, "PAYBOX_VALIDATE", M, &SansEffet},
    TCommandeWeb{21008, "CREATION_DUN_COMPTE_BANCAIRE", M, nullptr},
    TCommandeWeb{21009, "VALIDATE_SESSION", O, &ValiderSessionWeb},
    TCommandeWeb{21010, "APP_CONFIG", O, &ConfigurationApplicationWeb},
    TCommandeWeb{21011, "", O, nullptr},
    TCommandeWeb{21012, "", O, nullptr},
    TCommandeWeb{21013, "", O, nullptr},
    TCommandeWeb{21014, "", O, nullptr},
    TCommandeWeb{21015, "", O, nullptr},
    TCommandeWeb{21016, "LISTE_DES_BANQUES", O, &Banque_Lister},
    TCommandeWeb{21017, "CREATION_DUNE_BANQUE", O, &Banque_Ajouter},
    TCommandeWeb{21018, "CREATION_DUNE_VILLE", O, &Ville_Ajouter},
    TCommandeWeb{21019, "TESTER_LA_PRESENCE_DUN_EMAIL", O, &Email_TesterPresence},
    TCommandeWeb{21020, "ClientPresent", M, nullptr},
    TCommandeWeb{21021, "", M, nullptr},
    TCommandeWeb{21022, "Token_Activer", M, nullptr},
    TCommandeWeb{21023, "Token_Revoquer", M, nullptr},
    TCommandeWeb{21024, "", M, &SansEffet},
    TCommandeWeb{21025, "", M, nullptr},
    TCommandeWeb{21026, "LISTE_DES_ETABLISSEMENTS", O, &ListeEtablissement},
    TCommandeWeb{21027, "ListeDesFilleuls", M, nullptr},
    TCommandeWeb{21028, "", M, nullptr},
    TCommandeWeb{21029, "Identifiant_Creer", M, nullptr},
    TCommandeWeb{21030, "Identifiant_Supprimer", M, nullptr},
    TCommandeWeb{21031, "Identifiant_Lister", M, nullptr},
    TCommandeWeb{21032, "Photo_Ajouter", M, nullptr},
    TCommandeWeb{21033, "Photo_Supprimer", M, nullptr},
    TCommandeWeb{21034, "Contact_ListerArticle", O, &Contact_ListerArticle},
    TCommandeWeb{21035, "IBAN_Lister", M, nullptr},
    TCommandeWeb{22000, "InterCentre_ClientPresent", O, nullptr},
    TCommandeWeb{22001, "InterCentre_TokenPassage", O, nullptr},
    TCommandeWeb{23090, "", M, &CommandeTEP<TEP_ListerUnite>},
    TCommandeWeb{23091, "", M, &CommandeTEP<TEP_ListerGroupeParametre>},
    TCommandeWeb{23092, "", M, &CommandeTEP<TEP_ListerParametre>},
    TCommandeWeb{23093, "", M, &CommandeTEP<TEP_InformationClient>},
    TCommandeWeb{23094, "", M, &CommandeTEP<TEP_DetailTest>},
    TCommandeWeb{23095, "", M, &CommandeTEP<TEP_ListerTest>},
    TCommandeWeb{23096, "", M, &CommandeTEP<TEP_MiseAJourProfil>},
    TCommandeWeb{23097, "", M, &CommandeTEP<TEP_AjoutBut>},
    TCommandeWeb{23098, "", M, &CommandeTEP<TEP_Comparaison>},
    TCommandeWeb{23099, "", O, &CommandeTEP<TEP_ListerExercice>},
    TCommandeWeb{23100, "", O, &CommandeTEP<TEP_ListeNiveauExercice>},
    TCommandeWeb{23101, "", O, &CommandeTEP<TEP_ListerFicheType>},
    TCommandeWeb{23102, "", O, &CommandeTEP<TEP_ListeFicheTypeDetail>},
    TCommandeWeb{23103, "", O, &CommandeTEP<TEP_AttributionFicheType>},
    TCommandeWeb{23104, "", O, &CommandeTEP<TEP_DatesFicheClient>},
};

// The build stops here when a row is out of order, for example 20118 placed above 20117. Gaps are
// fine: 20025 is followed by 20030. Only the order is checked, not the content: the
// Lister_ParametreClient rows repeat their number as a template argument, and a copied row with
// just the first number changed would still compile and call the function made for the old number.
static_assert(TableTriee(COMMANDES));

}  // namespace

// The span refers to the constant table itself, which lives as long as the program, so it can be
// kept without a copy. It includes the rows whose function is null, so test the function before
// calling it. Labels cannot serve as keys: several are empty, such as those of 21011 to 21015.
std::span<const TCommandeWeb> CommandesWeb() { return COMMANDES; }

// Finding a row means that the number is known, not that it is served: 20003 has a row, but its
// function is null. The row stays the table's own and is not to be freed.
const TCommandeWeb* ChercherCommandeWeb(int numero) { return ChercherCommande(CommandesWeb(), numero); }

// The mapping is left entirely to TypeRouteCommande. The result is not checked against the table
// here, so it still has to be looked up.
int NumeroDispatch(int recu) { return TypeRouteCommande(recu); }

// From 21001 on, the answer carries the dispatch number; below that, it repeats the type as
// received. With numero 20117 the result is recu whatever its value, while numero 21016 gives
// 21016 even when recu differs. The bound falls in the gap between 20502 and 21001, so the 20xxx
// rows all echo recu and the later rows all answer with their own number. The number chosen for a
// new command therefore also decides which type its answer carries.
int TypeRenvoye(int recu, int numero) { return numero >= 21001 ? numero : recu; }

}  // namespace valdrix
