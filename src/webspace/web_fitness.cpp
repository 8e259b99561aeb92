/*
 * Bridges a web command to a shared function: the session's member becomes the context, the
 * request's JSON goes in, and the text that comes back is parsed into the answer's payload.
 */
#include "webspace/web_fitness.hpp"

#include "base/json_helpers.hpp"
#include "base/log.hpp"
#include "webspace/web_server.hpp"

namespace valdrix {

TContexteTEP ContexteTEPWeb(const TServeurWeb& web) {
  TContexteTEP c;
  c.idClient = web.unClient.idClient;
  c.iSexe = web.unClient.Sexe;
  c.iTaille = web.unClient.Taille;
  c.dtNaissance = web.unClient.dtNaissance;
  c.iIndiceCentre = web.iIndiceCentre;
  c.bPersonnel = web.unClient.TypeClient == TYPE_CLIENT_EMPLOYE;
  return c;
}

TResultatWeb TransmettreTEPWeb(TServeurWeb& web, const ParametresWeb& p, FonctionTEP fonction) {
  const TEnr_ReponseFonction r = fonction(p.Json(), ContexteTEPWeb(web));
  TResultatWeb resultat;
  resultat.idErreur = r.idErreur;
  if (auto charge = ObjetDepuisMembres(r.sReponse)) {
    resultat.charge = std::move(*charge);
  } else {
    // The function's own code is overwritten here, so a success whose payload cannot be read is
    // not answered as one.
    EcrireFichierLog("ServeurWeb.FonctionTEP: payload is not a member list");
    resultat.idErreur = UNEXPECTED_ERROR;
  }
  return resultat;
}

}  // namespace valdrix
