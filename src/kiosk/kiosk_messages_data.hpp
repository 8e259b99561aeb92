#pragma once
// What the kiosk's coach messages read and write in the club database: the coaches shown at the
// kiosks, the kiosk's predefined messages, and a member's conversations with the coaches. Plain
// functions on a connection the caller holds in a transaction; they throw the database's errors.

#include "base/date_time.hpp"
#include "base/image_export.hpp"

#include <soci/session.h>

#include <cstdint>
#include <string>
#include <vector>

namespace valdrix {

// The type of a message between a member and a coach.
constexpr int MESSAGE_COACH = 3;

struct TEnr_Coach {
  std::int64_t ID = 0;
  std::string sNom;
  std::string sPrenom;
};

// The employees shown at the kiosks who have not left, by name. Their portraits come apart.
std::vector<TEnr_Coach> LireCoachs(soci::session& sql);
ChampImage LirePhotoCoach(soci::session& sql, std::int64_t idEmploye);

struct TEnr_MessageBorne {
  std::int64_t ID = 0;
  std::string sLibelle;
  bool bDefaut = false;
};

// The kiosk's predefined messages, the default one (BMES_DEFAUT -1) last.
std::vector<TEnr_MessageBorne> LireMessagesBorne(soci::session& sql, std::int64_t idBorne);
// The text of a predefined message; "" when there is none.
std::string LireTexteMessageBorne(soci::session& sql, std::int64_t idMessage);

// A message the member writes to a coach from the kiosk of centre `iCodeCentre`.
void EnregistrerMessageCoach(soci::session& sql, std::int64_t idClient, std::int64_t idEmploye,
                             const std::string& sMessage, std::int32_t iCodeCentre);

// The member's unread messages from the coaches shown at the kiosks.
std::int64_t CompterMessagesNonLus(soci::session& sql, std::int64_t idClient);
// The member's unread messages with one coach.
std::int64_t CompterMessagesNonLusCoach(soci::session& sql, std::int64_t idClient, std::int64_t idEmploye);

struct TEnr_MessageCoach {
  std::int64_t ID = 0;
  std::string sMessage;
  DateHeure lecture;  // empty while unread
  DateHeure creation;
  std::int64_t idEmploye = 0;
  std::int64_t idExpediteur = 0;  // the member when the member wrote it, 0 for the coach
};

// The `iNombre` newest messages of the member's conversation with a coach, oldest first.
std::vector<TEnr_MessageCoach> LireMessagesCoach(soci::session& sql, std::int64_t idClient, std::int64_t idEmploye,
                                                 int iNombre);

// Marks one of the member's messages read; another's message is left alone.
void MarquerMessageLu(soci::session& sql, std::int64_t idClient, std::int64_t idMessage);

}  // namespace valdrix
