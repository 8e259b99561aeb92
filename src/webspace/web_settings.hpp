#pragma once
// Settings of the web space that the club's configuration file does not know, kept in its
// section [Valdrix] beside the server's other own settings.
//
//   [Valdrix]
//   ServeurWebPageCode=https://code.example.org/   where members choose a new personal code
//   ServeurWebCodeClient=4242                       the club's customer number at that page
//   PayboxPageProduction=https://...                the card payment gateway's payment page
//   PayboxPagePreproduction=https://...             the same on its test platform
//   PayboxClePublique=paybox.pem                    the gateway's public key (PEM; relative to
//                                                   this file's folder)

#include <filesystem>
#include <string>

namespace valdrix {

struct TReglagesServeurWeb {
  // Base address of the page where a member who asked for a new code chooses it; ends with "/"
  // once set. The recovery link is <base><customer code>/setPassword?token=...&id=...
  // Unset (empty) unless the club names its page: recovery mails are refused then.
  std::string sPageCode;
  std::string sCodeClient = "0";
  std::string sPagePaiementProduction = "https://tpeweb.paybox.com/cgi/MYchoix_pagepaiement.cgi";
  std::string sPagePaiementPreproduction = "https://preprod-tpeweb.paybox.com/cgi/MYchoix_pagepaiement.cgi";
  // The gateway's RSA public key as PEM text. Unset (empty) unless the club installs the key:
  // every payment notification is refused then, since none can be shown to be the gateway's.
  std::string sClePubliquePasserelle;
  // Web-space and contact-form sessions in which nobody is logged in, per list, before the least
  // recently used go (each is made by one request from anywhere and would otherwise stay for
  // half an hour); 0: no limit.
  int iSessionsSansMembreMax = 2000;
};

// Reads "brenkKR4.conf" of `dossier`; a missing file or key keeps the default. Never throws:
// problems go to the error log.
TReglagesServeurWeb LireReglagesServeurWeb(const std::filesystem::path& dossier);
// The same from the folder named by VALDRIX_DOSSIER, else the program's folder.
TReglagesServeurWeb LireReglagesServeurWeb();

}  // namespace valdrix
