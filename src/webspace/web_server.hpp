#pragma once
// One browser session of the members' web space (or of the contact form): the person logged
// in, the centre's web configuration, and the dispatch of the JSON commands the front hands
// over. The front runs one command of a session at a time (session_lists), so the fields need
// no lock of their own.

#include "http/command.hpp"
#include "http/session_lists.hpp"
#include "webspace/web_answer.hpp"
#include "webspace/paybox_form.hpp"
#include "webspace/web_documents.hpp"
#include "webspace/web_login.hpp"
#include "webspace/web_params.hpp"
#include "webspace/web_settings.hpp"
#include "webspace/web_types.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace valdrix {

class TServeurWeb final : public ISessionApplication {
 public:
  // A fresh session: a new identifier, nobody logged in, the configuration not loaded yet.
  // `protections` are those of every session of the server (none: this session's own).
  explicit TServeurWeb(std::shared_ptr<const TReglagesServeurWeb> reglages,
                       std::shared_ptr<TProtectionsConnexion> protections = nullptr);
  ~TServeurWeb() override;
  TServeurWeb(const TServeurWeb&) = delete;
  TServeurWeb& operator=(const TServeurWeb&) = delete;

  void TraiterRequete(const TRequeteHttp& ARequestInfo, TReponseHttp& AResponseInfo,
                      const TCommandeRecue& commande) override;
  // Never logged in, or logged out: what it keeps comes back from the stored row, if anything.
  bool SansMembre() const override;

  // A payment recorded elsewhere made `idClient`, registered on the web, a member: the person
  // logged in here, if it is that one, is a member from now on.
  void ClientDevenuMembre(std::int64_t idClient);
  // A document download by its path: a document registered in this session for the person
  // logged in now; any other path is not found.
  void ImprimerDocument(const std::string& sNomDocument, const TRequeteHttp& ARequestInfo,
                        TReponseHttp& AResponseInfo);

  // Checks that `sSession` (when empty: the idSession member of `ParametreJSON`, as sent) names
  // this session, marks its stored row as used and, when nobody is loaded, loads the member of
  // the stored row. 0, or SESSION_NOT_FOUND for another session's identifier. Database errors
  // are logged only.
  int ValiderSession(const nlohmann::ordered_json* ParametreJSON, const std::string& sSession);

  // Loads `monCentre` and `lstPage`; true when the centre's web configuration was found.
  bool LireConfigurationServeurWeb();

  // Nobody logged in any more; with `bOublierStocke` the stored row forgets its member too, so
  // that the session is not restored as that member later.
  void Deconnecter(bool bOublierStocke);

  // Code of the server's centre, and its name in the centre list ("" when it has no entry).
  std::int32_t CodeCentre() const;
  std::string NomCentre() const;
  // The centre's duplicate-detection bits from the centre list (0 when it has no entry).
  std::int32_t DoublonCentre() const;
  const TReglagesServeurWeb& Reglages() const { return *reglages_; }
  TProtectionsConnexion& Protections() const { return *protections_; }
  // The caller's address of the command being answered.
  const std::string& AdresseClient() const { return sAdresseClient_; }

  std::int32_t iIndiceCentre = 0;
  TEnr_Client unClient;
  TEnr_CentreServeurweb monCentre;
  std::array<std::pair<std::int32_t, std::int32_t>, 11> lstDonnee{};
  TPagesServeurWeb lstPage{};
  TEnr_Session SessionActive;
  TDocumentsWeb lstDocument;
  // The last payment form made here; the payment itself waits in the database.
  TEnr_Transaction uneTransaction;
  // A session of the contact form rather than of the members' web space.
  bool bFicheContact = false;

 private:
  std::shared_ptr<const TReglagesServeurWeb> reglages_;
  std::shared_ptr<TProtectionsConnexion> protections_;
  std::string sAdresseClient_;
};

// The person as nobody: identifier -1, empty texts and rights, no employee.
TEnr_Client ClientVide();

// Commands the session answers itself: the server's page configuration (20013), log-out
// (20402), the session check (21009), the application's configuration (21010), and those that
// only answer (21007, 21024).
TResultatWeb ConfigurationDuServeur(TServeurWeb& web, const ParametresWeb& p);
TResultatWeb DeconnexionWeb(TServeurWeb& web, const ParametresWeb& p);
TResultatWeb ValiderSessionWeb(TServeurWeb& web, const ParametresWeb& p);
TResultatWeb ConfigurationApplicationWeb(TServeurWeb& web, const ParametresWeb& p);
TResultatWeb SansEffet(TServeurWeb& web, const ParametresWeb& p);

}  // namespace valdrix
