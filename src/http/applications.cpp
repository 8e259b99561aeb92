/*
 * Holds the fixed facts that tell the browser applications apart: a lower-case path, and a base
 * descriptor with an upper-case prefix, a type range and the options for sending files. Both
 * functions are switches over the enum that share no state. DescripteurDeBase builds a new value
 * at each call, so a caller can change its copy freely.
 */
#include "http/applications.hpp"

#include "http/application_descriptor.hpp"

namespace valdrix {

const char* CheminApplication(Application a) {
  switch (a) {
    case Application::Borne: return "/application/borne";
    case Application::Acces: return "/application/acces";
    case Application::ServeurWeb: return "/application/serveurweb";
    case Application::Planning: return "/application/planning";
    case Application::Abonnement: return "/application/abonnement";
  }
  // Reached only by a value outside the enum, which gets the path of Borne rather than running off
  // the end of the function.
  return "/application/borne";
}

// What a case does not set keeps the default of DescripteurApplication, as iPortBase does for
// ServeurWeb and Abonnement.
DescripteurApplication DescripteurDeBase(Application application) {
  DescripteurApplication d;
  d.application = application;
  switch (application) {
    case Application::Borne:
      d.sPrefixe = "/APPLICATION/BORNE";
      d.iTypePremier = 30000;
      d.iTypeDernier = 39999;
      d.iPortBase = 10000;
      d.bReseauLocal = true;
      d.bPurgerInactives = true;
      d.sLibelle = "Borne intéractive";
      d.envoi = {"EnvoyerFichierBorne", false, false, false, false};
      break;
    case Application::Acces:
      d.sPrefixe = "/APPLICATION/ACCES";
      d.iTypePremier = 50000;
      d.iTypeDernier = 59999;
      d.iPortBase = 11000;
      d.bOuvrirCanal = true;
      d.bReseauLocal = true;
      d.bPurgerInactives = true;
      d.sLibelle = "Borne d'accès";
      d.envoi = {"EnvoyerFichierBorneAcces", false, false, false, false};
      break;
    case Application::ServeurWeb:
      d.sPrefixe = "/APPLICATION/SERVEURWEB";
      d.iTypePremier = 20000;
      d.iTypeDernier = 29999;
      d.recherche = RechercheSession::Propre;
      d.bPurgerInactives = true;
      d.sLibelle = "Serveur WEB";
      d.envoi = {"EnvoyerFichierServeurWEB", true, true, true, true};
      break;
    case Application::Planning:
      d.sPrefixe = "/APPLICATION/PLANNING";
      d.iTypePremier = 60000;
      d.iTypeDernier = 69999;
      d.iPortBase = 13000;
      d.bOuvrirCanal = true;
      d.bReseauLocal = true;
      d.bPurgerInactives = true;
      d.sLibelle = "Planning TV";
      d.envoi = {"EnvoyerFichierPlanningTV", false, false, false, false};
      break;
    case Application::Abonnement:
      // The same range as ServeurWeb, so a type such as 20005 does not tell which of the two
      // applications it belongs to.
      d.sPrefixe = "/APPLICATION/ABONNEMENT";
      d.iTypePremier = 20000;
      d.iTypeDernier = 29999;
      d.bCommandesSousPrefixe = true;
      d.recherche = RechercheSession::ParIdentifiant;
      d.bPurgerInactives = true;
      d.sLibelle = "Fiche contact";
      d.envoi = {"EnvoyerFichierAbonnement", false, true, false, false};
      break;
  }
  return d;
}

}  // namespace valdrix
