/*
 * Checks the lists that hold the sessions of each application. A list gives every session a
 * numbered slot; TListesSessions finds or makes the session for an application from an identifier
 * and a client address, and returns its slot, or -1 when there is none. Freeing a session empties
 * its slot without shortening the list, so the other numbers stay valid. The test factories share
 * one Partage object, whose counters show how many sessions were really made.
 */
#include "http/session_lists.hpp"

#include "support/http_test_client.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace valdrix {
namespace {

using test::EnregistrerEssai;
using test::FabriqueEssai;
using test::FabriquesSessions;
using test::SessionEssai;

// The kiosk, turnstile and TV factories, all making test sessions.
FabriquesSessions FabriquesAppareils(const std::shared_ptr<SessionEssai::Partage>& partage) {
  // The contact form's factory is left out; a test that needs it adds it.
  FabriquesSessions f;
  f.borne = FabriqueEssai(partage);
  f.planningAcces = FabriqueEssai(partage);
  f.planningTV = FabriqueEssai(partage);
  return f;
}

TEST(ListeSessions, SlotsAreReusedAndNeverRemoved) {
  ListeSessions liste;
  auto partage = std::make_shared<SessionEssai::Partage>();
  auto nouvelle = [&](std::string id) {
    return SessionCreee{std::make_shared<SessionEssai>(partage, ContexteSession{}), std::move(id)};
  };
  EXPECT_EQ(liste.Placer(nouvelle("A")), 0);
  EXPECT_EQ(liste.Placer(nouvelle("B")), 1);
  EXPECT_EQ(liste.Ajouter(nouvelle("C")), 2);
  EXPECT_EQ(liste.Chercher("B"), 1);
  EXPECT_EQ(liste.Chercher("b"), -1);  // identifiers compare exactly

  // Free B by hand: its slot stays, empty, and the next placement takes it.
  liste.Obtenir(1)->Toucher(DateHeure(1.0));
  // The date set on B is far older than the idle limit, while A and C are recent, so only B goes.
  EXPECT_EQ(liste.Liberer(true, DateHeure::Maintenant()), 1);
  EXPECT_EQ(liste.NombreSlots(), 3);
  EXPECT_EQ(liste.NombreOccupes(), 2);
  EXPECT_EQ(liste.Obtenir(1), nullptr);
  // D takes the hole left by B instead of a fourth slot.
  EXPECT_EQ(liste.Placer(nouvelle("D")), 1);
  EXPECT_EQ(liste.Ajouter(nouvelle("E")), 3);
  // A result that holds no session is refused.
  EXPECT_EQ(liste.Placer(SessionCreee{}), -1);
}

TEST(ListeSessions, IdlePurgeAfterThirtyMinutes) {
  ListeSessions liste;
  auto partage = std::make_shared<SessionEssai::Partage>();
  // Dates are counted in days, so .5 is noon and one second is 1/86400.
  const DateHeure midi(45726.5);
  liste.Placer({std::make_shared<SessionEssai>(partage, ContexteSession{}), "A"});
  liste.Obtenir(0)->Toucher(midi);
  // The limit is 1800 seconds. One second less keeps the session and one second more frees it; the
  // margin is far wider than the rounding of the day fractions.
  EXPECT_EQ(liste.Liberer(true, DateHeure(midi.Jours() + 1799.0 / 86400.0)), 0);
  EXPECT_EQ(liste.Liberer(true, DateHeure(midi.Jours() + 1801.0 / 86400.0)), 1);
  liste.Placer({std::make_shared<SessionEssai>(partage, ContexteSession{}), "B"});
  // With false the idle time does not matter: B has only just been placed and goes all the same.
  EXPECT_EQ(liste.Liberer(false), 1);
  EXPECT_EQ(liste.NombreOccupes(), 0);
}

TEST(ListeSessions, FreeingARunningSessionKeepsItAliveUntilItsCallEnds) {
  ListeSessions liste;
  auto partage = std::make_shared<SessionEssai::Partage>();
  std::weak_ptr<ISessionApplication> faible;
  {
    // The inner block ends this pointer's life, so that afterwards the list alone owns the
    // session.
    auto objet = std::make_shared<SessionEssai>(partage, ContexteSession{});
    faible = objet;
    liste.Placer({objet, "A"});
  }
  // Plays the part of a call in progress, which holds the session while the list lets go of it.
  auto tenue = liste.Obtenir(0);
  liste.Liberer(false);
  EXPECT_FALSE(faible.expired());
  tenue.reset();
  EXPECT_TRUE(faible.expired());
}

TEST(ListeSessions, APushClientKeepsAnIdleSessionAlive) {
  ListeSessions liste;
  auto partage = std::make_shared<SessionEssai::Partage>();
  const DateHeure midi(45726.5);
  // Minutes counted from noon; a negative value is before noon.
  const auto minutes = [&](double m) { return DateHeure(midi.Jours() + m * 60.0 / 86400.0); };
  struct Cas {
    const char* nom;
    ActivitePoussee poussee;
    bool liberee;  // 31 minutes after its last command
  };
  const Cas cas[] = {
      {"no push channel", {}, true},
      {"a browser listening", {true, minutes(-120)}, false},
      {"the last browser left 10 minutes ago", {false, minutes(21)}, false},
      {"the last browser left 40 minutes ago", {false, minutes(-9)}, true},
  };
  // All four had their last command at noon and the purge runs at 12:31, so by commands alone all
  // would go. What differs is the push channel: a browser that left at minute 21 has been gone 10
  // minutes and still protects its session, one that left at minute -9 has been gone 40 and does
  // not.
  for (const Cas& c : cas) {
    auto objet = std::make_shared<SessionEssai>(partage, ContexteSession{});
    objet->poussee = c.poussee;
    const int slot = liste.Placer({objet, c.nom});
    liste.Obtenir(slot)->Toucher(midi);
  }
  std::vector<std::string> liberees;
  // The callback receives each freed session while its identifier can still be read.
  liste.Liberer(true, minutes(31), [&](int, const SessionTenue& s) { liberees.push_back(s.IdSession()); });
  EXPECT_EQ(liberees, (std::vector<std::string>{"no push channel", "the last browser left 40 minutes ago"}));
}

TEST(TListesSessions, DeviceListsAreCappedAndLetIdleDevicesGo) {
  auto partage = std::make_shared<SessionEssai::Partage>();
  TListesSessions listes;
  FabriquesSessions f;
  f.borne = FabriqueEssai(partage);
  EnregistrerEssai(listes, f);
  TEnr_Interface& config = ConfigInterface();
  // The configuration is shared by the whole process, so the old cap is put back at the end for
  // the other tests.
  const auto avant = config.iSessionsMax;
  config.iSessionsMax = 2;
  EXPECT_EQ(listes.Trouver(Application::Borne, "", "10.0.0.1"), 0);
  EXPECT_EQ(listes.Trouver(Application::Borne, "", "10.0.0.2"), 1);
  EXPECT_EQ(listes.Trouver(Application::Borne, "", "10.0.0.3"), -1);  // full: refused
  EXPECT_EQ(listes.Trouver(Application::Borne, "", "10.0.0.2"), 1);   // known devices still served
  // One device silent for an hour makes room for the newcomer, in its slot and on its port.
  listes.Liste(Application::Borne).Obtenir(0)->Toucher(DateHeure(DateHeure::Maintenant().Jours() - 1.0 / 24));
  // The list is full, but 1/24 of a day is one hour, over the thirty minutes allowed, so the
  // silent device's slot is emptied and given to the newcomer.
  EXPECT_EQ(listes.Trouver(Application::Borne, "", "10.0.0.3"), 0);
  EXPECT_EQ(listes.Liste(Application::Borne).Obtenir(0)->IdSession(), "10.0.0.3");
  // Three devices got a session; the refused attempt made none.
  EXPECT_EQ(partage->creations, 3);
  config.iSessionsMax = avant;
}

TEST(TListesSessions, DevicesOutsideTheClubNetworkGetNoSession) {
  auto partage = std::make_shared<SessionEssai::Partage>();
  TListesSessions listes;
  FabriquesSessions f = FabriquesAppareils(partage);
  f.ficheContact = FabriqueEssai(partage, "GUID-");
  EnregistrerEssai(listes, f);
  for (const Application a : {Application::Borne, Application::Acces, Application::Planning}) {
    EXPECT_EQ(listes.Trouver(a, "", "8.8.8.8"), -1);
    EXPECT_EQ(listes.Trouver(a, "", "198.51.100.7"), -1);
  }
  // The refusal comes before the factory is called, so no session is made and then thrown away.
  EXPECT_EQ(partage->creations, 0);
  // The contact form is the public's.
  EXPECT_EQ(listes.Trouver(Application::Abonnement, "", "8.8.8.8"), 0);
}

TEST(TListesSessions, KioskLookupByAddressOnlyElseCreated) {
  auto partage = std::make_shared<SessionEssai::Partage>();
  TListesSessions listes;
  EnregistrerEssai(listes, FabriquesAppareils(partage));
  std::vector<CompteSessions> comptes;
  listes.AbonnerCompte([&](const CompteSessions& c) { comptes.push_back(c); });

  EXPECT_EQ(listes.Trouver(Application::Borne, "", "10.0.0.1"), 0);
  EXPECT_EQ(listes.Trouver(Application::Borne, "", "10.0.0.2"), 1);
  // An unknown identifier changes nothing: the address alone finds slot 0.
  EXPECT_EQ(listes.Trouver(Application::Borne, "INCONNU", "10.0.0.1"), 0);
  // Another device's identifier sent by a caller reaches the caller's own session, never that one.
  EXPECT_EQ(listes.Trouver(Application::Borne, "10.0.0.2", "10.0.0.9"), 2);
  EXPECT_EQ(partage->creations, 3);
  EXPECT_EQ(listes.Liste(Application::Borne).Obtenir(1)->IdSession(), "10.0.0.2");

  // Push-channel ports: base plus the slot plus one.
  EXPECT_EQ(listes.Trouver(Application::Acces, "", "10.0.0.1"), 0);
  // Each application has its own list, so slots start again at 0 for the same address.
  EXPECT_EQ(listes.Trouver(Application::Planning, "", "10.0.0.1"), 0);
  EXPECT_EQ(listes.Trouver(Application::Planning, "", "10.0.0.3"), 1);
  EXPECT_EQ(partage->socketsOuverts, 3);  // instant planning and planning TV only

  // Six sessions were made (3 + 1 + 2), each with one notice. The lookup that found an existing
  // session sent none.
  EXPECT_EQ(comptes.size(), 6u);
  EXPECT_EQ(comptes.back(), (CompteSessions{3, 1, 0, 2, 0}));
  EXPECT_EQ(listes.ActualiserSessions(), (CompteSessions{3, 1, 0, 2, 0}));
  listes.LibererToutes();
  // Freed sessions leave the counts at once, though their slots remain.
  EXPECT_EQ(listes.ActualiserSessions(), (CompteSessions{0, 0, 0, 0, 0}));
  // After a stop the lists keep their length: the next kiosk reuses slot 0 and port 10001.
  EXPECT_EQ(listes.Trouver(Application::Borne, "", "10.0.0.5"), 0);
}

TEST(TListesSessions, ContactFormHasNoAddressLookup) {
  auto partage = std::make_shared<SessionEssai::Partage>();
  TListesSessions listes;
  FabriquesSessions f;
  f.ficheContact = FabriqueEssai(partage, "GUID-");
  EnregistrerEssai(listes, f);
  EXPECT_EQ(listes.Trouver(Application::Abonnement, "", "10.0.0.1"), 0);
  // Several visitors can share one address, so a request without an identifier gets a new session
  // each time.
  EXPECT_EQ(listes.Trouver(Application::Abonnement, "", "10.0.0.1"), 1);
  // Here the identifier alone decides: it finds slot 0 from another address.
  EXPECT_EQ(listes.Trouver(Application::Abonnement, "GUID-0", "10.0.0.7"), 0);
  // An unknown identifier is not an error; it leads to a new session.
  EXPECT_EQ(listes.Trouver(Application::Abonnement, "GUID-9", "10.0.0.7"), 2);
}

TEST(TListesSessions, FactoriesRegisteredOneApplicationAtATime) {
  auto partage = std::make_shared<SessionEssai::Partage>();
  TListesSessions listes;
  listes.DefinirFabrique(Application::Borne, FabriqueEssai(partage));
  listes.DefinirFabrique(Application::Planning, FabriqueEssai(partage));
  // An application may bring its own lookup; its result, 4 here, is handed back as it is, with no
  // session behind it.
  listes.DefinirRecherchePropre(Application::ServeurWeb, [](ListeSessions&, const std::string&, const std::string&) { return 4; });
  EXPECT_EQ(listes.Trouver(Application::Borne, "", "10.0.0.1"), 0);
  EXPECT_EQ(listes.Trouver(Application::Planning, "", "10.0.0.1"), 0);
  // No factory was registered for this application, and those of the others are not used in its
  // place.
  EXPECT_EQ(listes.Trouver(Application::Acces, "", "10.0.0.1"), -1);
  EXPECT_EQ(listes.Trouver(Application::ServeurWeb, "", "10.0.0.1"), 4);
}

TEST(TListesSessions, WithoutFactoriesNothingIsCreated) {
  TListesSessions listes;
  EXPECT_EQ(listes.Trouver(Application::Borne, "", "10.0.0.1"), -1);
  EXPECT_EQ(listes.Trouver(Application::Acces, "", "10.0.0.1"), -1);
  EXPECT_EQ(listes.Trouver(Application::Planning, "", "10.0.0.1"), -1);
  EXPECT_EQ(listes.Trouver(Application::Abonnement, "", "10.0.0.1"), -1);
  EXPECT_EQ(listes.Trouver(Application::ServeurWeb, "", "10.0.0.1"), -1);
}

TEST(TListesSessions, ConcurrentFirstRequestsOfOneBrowserMakeOneSession) {
  auto partage = std::make_shared<SessionEssai::Partage>();
  TListesSessions listes;
  FabriquesSessions f;
  f.borne = FabriqueEssai(partage);
  EnregistrerEssai(listes, f);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    // Eight threads make 400 lookups for five addresses (j % 5 gives 0 to 4). If looking up and
    // reserving a slot were separate steps, two threads could both miss the same address and make
    // two sessions.
    threads.emplace_back([&] {
      for (int j = 0; j < 50; ++j) listes.Trouver(Application::Borne, "", "10.0.0." + std::to_string(j % 5));
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(partage->creations, 5);
  EXPECT_EQ(listes.Liste(Application::Borne).NombreSlots(), 5);
}

// A session is made outside the list's lock: a screen whose session takes its time to open (a
// database connection, a port search) holds up neither another browser nor the counts; its own
// second request waits for it and gets the same session.
TEST(TListesSessions, ASessionBeingMadeHoldsUpNobodyElse) {
  auto partage = std::make_shared<SessionEssai::Partage>();
  // The first promise tells the test that the factory has been entered; the second keeps the
  // factory there until the test lets it go.
  std::promise<void> entree;
  std::promise<void> liberation;
  auto attente = liberation.get_future().share();
  TListesSessions listes;
  listes.DefinirFabrique(Application::Acces, [&, fabrique = FabriqueEssai(partage)](const ContexteSession& ctx) {
    if (ctx.sAdresseClient == "10.0.0.1") {
      // A promise can be set only once: a second call of the factory for this address would throw
      // here.
      entree.set_value();
      attente.wait();
    }
    return fabrique(ctx);
  });
  auto lente = std::async(std::launch::async, [&] { return listes.Trouver(Application::Acces, "", "10.0.0.1"); });
  // From here on slot 0 is reserved but its session is not ready, the state all the checks below
  // depend on.
  entree.get_future().wait();
  auto memeNavigateur = std::async(std::launch::async, [&] { return listes.Trouver(Application::Acces, "", "10.0.0.1"); });

  // Meanwhile another screen gets its session, and the lists answer.
  EXPECT_EQ(listes.Trouver(Application::Acces, "", "10.0.0.2"), 1);
  // Only the finished session counts, not the slot still waiting for its own.
  EXPECT_EQ(listes.ActualiserSessions()[static_cast<std::size_t>(Application::Acces)], 1);
  EXPECT_EQ(memeNavigateur.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);

  // Must be reached whatever the checks above give: leaving early would make the futures'
  // destructors wait for a factory that is never released. This is why they are EXPECT and not
  // ASSERT.
  liberation.set_value();
  EXPECT_EQ(lente.get(), 0);
  EXPECT_EQ(memeNavigateur.get(), 0);
  // Three requests, two sessions: the second request of the same screen did not call the factory.
  EXPECT_EQ(partage->creations, 2);
  // The ports were those of the slots reserved: base plus the number of slots once taken.
  EXPECT_EQ(listes.Liste(Application::Acces).NombreSlots(), 2);
}

}  // namespace
}  // namespace valdrix
