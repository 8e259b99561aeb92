// The kiosk's class videos through the real HTTP server, with a second screen that records what
// it is asked and answers as a test tells it, and a clock the test sets: the start rules, the
// screen's answers, the files the browser may fetch, the category rights and the sound level.

#include "db/kiosk_catalogue.hpp"
#include "kiosk_fixture.hpp"
#include "support/http_test_client.hpp"

#include <fstream>

namespace valdrix {
namespace {

using nlohmann::ordered_json;
using namespace std::chrono_literals;

// A second screen that records the orders and answers a start with `reponse` (none: silence).
class EcranEssai final : public VideoDisplay {
 public:
  struct Lancement {
    int iIndiceBorne;
    int iIndiceVideo;
    TEnr_VideoActive video;
  };

  void Lancer(std::shared_ptr<LienVideoBorne> lien, int iIndiceVideo, TEnr_VideoActive video) override {
    std::optional<int> reponse;
    {
      std::lock_guard verrou(verrou_);
      lancements_.push_back({lien->IndiceBorne(), iIndiceVideo, video});
      dernier_ = lien;
      reponse = reponse_;
    }
    if (reponse) lien->SignalerStatut(*reponse);
  }
  void Arreter(int iIndiceBorne, int iIndiceVideo) override {
    std::lock_guard verrou(verrou_);
    arrets_.emplace_back(iIndiceBorne, iIndiceVideo);
  }
  void Volume(int iIndiceBorne, int iVolume) override {
    std::lock_guard verrou(verrou_);
    volumes_.emplace_back(iIndiceBorne, iVolume);
  }

  void Repondre(std::optional<int> reponse) {
    std::lock_guard verrou(verrou_);
    reponse_ = reponse;
  }
  // The end of the video the screen plays.
  void Finir() {
    std::shared_ptr<LienVideoBorne> lien;
    {
      std::lock_guard verrou(verrou_);
      lien = dernier_;
    }
    if (lien) lien->SignalerArret();
  }
  std::vector<Lancement> Lancements() {
    std::lock_guard verrou(verrou_);
    return lancements_;
  }
  std::vector<std::pair<int, int>> Arrets() {
    std::lock_guard verrou(verrou_);
    return arrets_;
  }
  std::vector<std::pair<int, int>> Volumes() {
    std::lock_guard verrou(verrou_);
    return volumes_;
  }

 private:
  std::mutex verrou_;
  std::optional<int> reponse_ = VIDEO_LANCEE;
  std::shared_ptr<LienVideoBorne> dernier_;
  std::vector<Lancement> lancements_;
  std::vector<std::pair<int, int>> arrets_;
  std::vector<std::pair<int, int>> volumes_;
};

// Monday 7 December 2026 at `heure`:`minute`.
DateHeure Lundi(int heure, int minute) {
  return *DateHeure::Composer(DateDecomposee{2026, 12, 7, heure, minute, 0, 0});
}

DateHeure Minutes(int minutes) { return DateHeure(minutes / 1440.0); }

class VideosBorne : public test::SuiteBorne {
 protected:
  void SetUp() override {
    test::SuiteBorne::SetUp();
    poste_.Installer(ecran_);
    films_ = Temp() / "films";
    std::filesystem::create_directories(films_);
    Ecrire(films_ / "cardio.mp4", "CARDIO");
    Ecrire(films_ / "gainage.avi", "GAINAGE");
    Ecrire(films_ / "yoga.mp4", "YOGA");
    // The demo kiosk of every address, its films in the test's folder.
    Base().Executer({"UPDATE BORNE_INTERACTIVE SET BINT_DOSSIER_FILMS = '" + films_.string() +
                     "', BINT_GESTION_VIDEO = 0 WHERE BINT_ID = 4000"});
    InstallerCatalogueVideos({
        Video(42, 5601, 30, "cardio.mp4", 0),
        Video(43, 5602, 50, (films_ / "gainage.avi").string(), 1),
        Video(44, 5603, 20, "yoga.mp4", 1),
        Video(45, 5602, 45, "https://studio.example/pilates", 4),
        Video(46, 5601, 10, "absent.mp4", 1),
    });
  }

  void TearDown() override {
    ViderCatalogueBorne();
    Base().Executer({"DELETE FROM BORNE_VIDEO_PLANNING WHERE BVPL_ID >= 9000",
                     "DELETE FROM BORNE_VIDEO WHERE BVID_ID >= 9000",
                     "UPDATE BORNE_INTERACTIVE SET BINT_GESTION_VIDEO = 0 WHERE BINT_ID = 4000"});
    test::SuiteBorne::TearDown();
  }

  TBorneInteractive::Dependances Dependances() override {
    TBorneInteractive::Dependances d = test::SuiteBorne::Dependances();
    d.posteVideo = &poste_;
    d.attenteVideo = 300ms;
    d.maintenant = [this] {
      std::lock_guard verrou(verrouHorloge_);
      return maintenant_;
    };
    return d;
  }

  static TEnr_VideoDeCours Video(std::int64_t id, std::int64_t categorie, int minutes, std::string fichier,
                                 int fournisseur) {
    TEnr_VideoDeCours v;
    v.ID = id;
    v.sLibelle = "Vidéo " + std::to_string(id);
    v.dtDuree = Minutes(minutes);
    v.sVideo = std::move(fichier);
    v.iFournisseur = fournisseur;
    v.iVolume = 70;
    v.lstCategorie = {categorie};
    return v;
  }

  static void Ecrire(const std::filesystem::path& chemin, const std::string& contenu) {
    std::ofstream(chemin, std::ios::binary) << contenu;
  }

  void Horloge(DateHeure t) {
    std::lock_guard verrou(verrouHorloge_);
    maintenant_ = t;
  }

  // The kiosk configured, as its browser does first.
  void Configurer(const std::string& adresse = "127.0.0.1") {
    ASSERT_EQ(Commande(30000, adresse)["idErreur"], 0) << JournalErreurs();
  }

  ordered_json Demarrer(std::int64_t id) { return Commande(ordered_json{{"type", 30022}, {"id", id}}); }

  std::shared_ptr<EcranEssai> ecran_ = std::make_shared<EcranEssai>();
  PosteVideo poste_;
  std::filesystem::path films_;
  std::mutex verrouHorloge_;
  DateHeure maintenant_ = Lundi(9, 20);
};

TEST_F(VideosBorne, AStartFollowsTheRulesAndTheScreensAnswer) {
  Configurer();
  // Monday: a video planned at 10:00 on this kiosk; the demo club closes at 22:30.
  Base().Executer({"INSERT INTO BORNE_VIDEO_PLANNING (BVPL_ID, BVPL_IDBINT, BVPL_IDVIDE, BVPL_JOUR, BVPL_HEURE) "
                   "VALUES (9001, 4000, 5611, 1, '10:00:00')"});
  struct Cas {
    const char* quoi;
    DateHeure maintenant;
    ordered_json id;
    std::optional<int> reponseEcran;
    int idErreur;
    std::optional<int> status;
    std::size_t lancements;  // orders the screen received, in all
  };
  const std::vector<Cas> cas{
      {"no id", Lundi(9, 20), nullptr, VIDEO_LANCEE, 107, std::nullopt, 0},
      {"not in the catalogue", Lundi(9, 20), 99, VIDEO_LANCEE, 107, VIDEO_ECHEC, 0},
      {"50 minutes at 9:20 runs into the 10:00 video", Lundi(9, 20), 43, VIDEO_LANCEE, 0, VIDEO_CHEVAUCHEMENT, 0},
      {"45 minutes at 21:50 ends after closing", Lundi(21, 50), 45, VIDEO_LANCEE, 0, VIDEO_FERMETURE, 0},
      {"a missing file", Lundi(9, 20), 46, VIDEO_LANCEE, 0, VIDEO_ECHEC, 0},
      {"the screen is busy", Lundi(9, 20), 42, VIDEO_OCCUPEE, 0, VIDEO_OCCUPEE, 1},
      {"the screen fails", Lundi(9, 20), 42, VIDEO_ECHEC, 0, VIDEO_ECHEC, 2},
      {"the screen never answers", Lundi(9, 20), 42, std::nullopt, 0, VIDEO_ECHEC, 3},
      {"30 minutes at 9:20 ends before 10:00", Lundi(9, 20), 42, VIDEO_LANCEE, 0, VIDEO_LANCEE, 4},
  };
  for (const Cas& c : cas) {
    Horloge(c.maintenant);
    ecran_->Repondre(c.reponseEcran);
    ordered_json commande{{"type", 30022}};
    if (!c.id.is_null()) commande["id"] = c.id;
    const ordered_json r = Commande(commande);
    EXPECT_EQ(r["idErreur"], c.idErreur) << c.quoi << ": " << r.dump();
    if (c.status) {
      EXPECT_EQ(r["status"], *c.status) << c.quoi << ": " << r.dump();
    } else {
      EXPECT_FALSE(r.contains("status")) << c.quoi;
    }
    EXPECT_EQ(ecran_->Lancements().size(), c.lancements) << c.quoi;
  }
  // The last one plays: the screen got the file in the kiosk's folder, with the video's volume,
  // for nobody in particular.
  const auto lance = ecran_->Lancements().back();
  EXPECT_EQ(lance.iIndiceVideo, 0);
  EXPECT_EQ(lance.video.sFilm, (films_ / "cardio.mp4").string());
  EXPECT_EQ(lance.video.iVolume, 70);
  EXPECT_EQ(lance.video.sNomClient, "Automatique");

  // While it plays, nothing else starts and the screen is not asked.
  EXPECT_EQ(Demarrer(44)["status"], VIDEO_OCCUPEE);
  EXPECT_EQ(Demarrer(-3)["status"], VIDEO_OCCUPEE);
  EXPECT_EQ(ecran_->Lancements().size(), 4u);
  // When the screen ends it, the kiosk may start another; a streamed one need not be a file.
  ecran_->Finir();
  Horloge(Lundi(11, 0));
  EXPECT_EQ(Demarrer(45)["status"], VIDEO_LANCEE);
  EXPECT_EQ(ecran_->Lancements().back().video.sFilm, "https://studio.example/pilates");
  EXPECT_EQ(JournalErreurs().find("DemarrerVideo"), std::string::npos) << JournalErreurs();
}

TEST_F(VideosBorne, WithoutAScreenAStartSaysSoAndLeavesNothingActive) {
  poste_.Retirer(ecran_.get());
  Configurer();
  EXPECT_EQ(Demarrer(42)["status"], VIDEO_SANS_AFFICHAGE);
  EXPECT_EQ(Demarrer(42)["status"], VIDEO_SANS_AFFICHAGE);
  EXPECT_TRUE(ecran_->Lancements().empty());
}

TEST_F(VideosBorne, APremiumCategoryIsForTheMembersItWasOpenedTo) {
  Configurer();
  auto categories = [&] {
    const ordered_json r = Commande(30020);
    EXPECT_EQ(r["idErreur"], 0) << r.dump();
    std::map<std::string, bool> autorise;
    for (const auto& c : r["categories"]) autorise[c["libelle"].get<std::string>()] = c["autorise"].get<bool>();
    EXPECT_EQ(r["categories"][0]["id"], 0);
    EXPECT_EQ(r["categories"][0]["libelle"], "Toutes");
    return autorise;
  };
  // Nobody logged in: listed, closed, and its video does not start.
  EXPECT_EQ(categories(), (std::map<std::string, bool>{
                              {"Toutes", true}, {"Cardio", true}, {"Renforcement", true}, {"Yoga premium", false}}));
  const ordered_json refus = Demarrer(44);
  EXPECT_EQ(refus["idErreur"], 122) << refus.dump();
  EXPECT_EQ(refus["ctxCode"], "NOT_AUTHORIZED");
  EXPECT_TRUE(ecran_->Lancements().empty());
  // Léa's monthly subscription opens it.
  Connecter("lea.martin@example.org", "1234");
  EXPECT_TRUE(categories()["Yoga premium"]);
  EXPECT_EQ(Demarrer(44)["status"], VIDEO_LANCEE);
  EXPECT_EQ(ecran_->Lancements().back().video.sNomClient, "MARTIN Léa");
}

TEST_F(VideosBorne, TheBrowserFetchesOnlyTheFilesItWasTold) {
  Configurer();
  // Before any list, no number is known.
  EXPECT_EQ(test::Get(Port(), "/application/borne/42.mp4").result(), boost::beast::http::status::not_found);

  const ordered_json r = Commande(ordered_json{{"type", 30021}, {"id", 0}});
  ASSERT_EQ(r["idErreur"], 0) << r.dump();
  std::map<std::int64_t, ordered_json> noms;
  for (const auto& v : r["videos"]) noms[v["id"].get<std::int64_t>()] = v["video"];
  // A bare name in the kiosk's folder, a full path; a stream or a missing file has no name.
  EXPECT_EQ(noms, (std::map<std::int64_t, ordered_json>{
                      {42, "42.mp4"}, {43, "43.avi"}, {44, "44.mp4"}, {45, nullptr}, {46, nullptr}}));
  EXPECT_EQ(r["videos"][0]["duree"], "00:30:00");

  EXPECT_EQ(test::Get(Port(), "/application/borne/42.mp4").body(), "CARDIO");
  EXPECT_EQ(test::Get(Port(), "/application/borne/43.avi").body(), "GAINAGE");
  EXPECT_EQ(test::Get(Port(), "/application/borne/46.mp4").result(), boost::beast::http::status::not_found);
  // Another kiosk's browser was told nothing.
  EXPECT_EQ(test::EnvoyerDepuis("127.0.0.2", Port(), boost::beast::http::verb::get, "/application/borne/42.mp4")
                .result(),
            boost::beast::http::status::not_found);

  // By category; a missing or unreadable category is refused.
  const ordered_json cardio = Commande(ordered_json{{"type", 30021}, {"id", 5601}});
  EXPECT_EQ(cardio["videos"].size(), 2u) << cardio.dump();
  EXPECT_EQ(Commande(30021)["idErreur"], 107);
  EXPECT_EQ(Commande(ordered_json{{"type", 30021}, {"id", "tout"}})["idErreur"], 107);
}

TEST_F(VideosBorne, AKioskNamedByVideosShowsOnlyThose) {
  auto catalogue = *CatalogueVideos();
  catalogue[0].lstBorne = {4000};
  catalogue[1].lstBorne = {4001};
  InstallerCatalogueVideos(catalogue);
  Configurer();
  const ordered_json r = Commande(ordered_json{{"type", 30021}, {"id", 0}});
  ASSERT_EQ(r["videos"].size(), 1u) << r.dump();
  EXPECT_EQ(r["videos"][0]["id"], 42);
}

TEST_F(VideosBorne, StaffSeeAndStopTheRunningVideo) {
  Configurer();
  EXPECT_EQ(Demarrer(42)["status"], VIDEO_LANCEE);
  // A member who is not staff, at a kiosk that does not manage videos, sees none.
  Connecter("lea.martin@example.org", "1234");
  EXPECT_EQ(Commande(30023)["videos"], ordered_json::array());
  Base().Executer({"UPDATE BORNE_INTERACTIVE SET BINT_GESTION_VIDEO = 2 WHERE BINT_ID = 4000"});
  Configurer();
  Horloge(Lundi(9, 23));
  const ordered_json actives = Commande(30023);
  ASSERT_EQ(actives["videos"].size(), 1u) << actives.dump();
  EXPECT_EQ(actives["videos"][0]["idActive"], 0);
  EXPECT_EQ(actives["videos"][0]["debut"], "09:20:00");
  EXPECT_EQ(actives["videos"][0]["fin"], "09:50:00");
  EXPECT_EQ(actives["videos"][0]["actifDepuis"], "03:00");
  EXPECT_EQ(actives["videos"][0]["utilisateur"], "Automatique");

  const auto slot = ecran_->Lancements().back().iIndiceBorne;
  struct Cas {
    ordered_json id;
    int idErreur;
    std::size_t arrets;
  };
  const std::vector<Cas> cas{{nullptr, 107, 0}, {"x", 107, 0}, {3, 0, 0}, {0, 0, 1}};
  for (const Cas& c : cas) {
    ordered_json commande{{"type", 30024}};
    if (!c.id.is_null()) commande["id"] = c.id;
    EXPECT_EQ(Commande(commande)["idErreur"], c.idErreur) << c.id;
    EXPECT_EQ(ecran_->Arrets().size(), c.arrets) << c.id;
  }
  EXPECT_EQ(ecran_->Arrets().back(), std::make_pair(slot, 0));
}

TEST_F(VideosBorne, TheSoundLevelStaysWithinItsRange) {
  Configurer();
  struct Cas {
    ordered_json volume;
    int idErreur;
    int lu;  // the level read afterwards
  };
  const std::vector<Cas> cas{
      {40, 0, 40}, {101, 107, 40}, {-5, 107, 40}, {nullptr, 107, 40}, {"fort", 0, 40}, {0, 0, 0}, {100, 0, 100},
  };
  for (const Cas& c : cas) {
    ordered_json commande{{"type", 30027}};
    if (!c.volume.is_null()) commande["volume"] = c.volume;
    EXPECT_EQ(Commande(commande)["idErreur"], c.idErreur) << c.volume;
    EXPECT_EQ(Commande(30026)["volume"], c.lu) << c.volume;
  }
  // The screen heard each accepted level, and the kiosk's settings carry the last one.
  std::vector<int> entendus;
  for (const auto& [slot, volume] : ecran_->Volumes()) entendus.push_back(volume);
  EXPECT_EQ(entendus, (std::vector<int>{40, 40, 0, 100}));
  ASSERT_NE(poste_.PremiereBorne(), nullptr);
  EXPECT_EQ(poste_.PremiereBorne()->Reglages().iVolumeVideo, 100);
  EXPECT_EQ(poste_.PremiereBorne()->Reglages().iVideoDelai, 10);
}

TEST_F(VideosBorne, TheDaysPlanningListsWhatIsStillToCome) {
  Configurer();
  // The demo plans "Cardio express" every day at 12:00 and 18:30.
  Horloge(Lundi(9, 20));
  const ordered_json matin = Commande(30028);
  ASSERT_EQ(matin["idErreur"], 0) << matin.dump();
  ASSERT_EQ(matin["planning"].size(), 2u) << matin.dump();
  EXPECT_EQ(matin["planning"][0]["heure"], "12:00:00");
  EXPECT_EQ(matin["planning"][0]["libelle"], "Cardio express");
  EXPECT_EQ(matin["planning"][0]["duree"], "00:00:30");
  EXPECT_EQ(matin["planning"][0]["image"].get<std::string>().rfind("/plg_video", 0), 0u) << matin.dump();
  Horloge(Lundi(15, 0));
  EXPECT_EQ(Commande(30028)["planning"].size(), 1u);
  Horloge(Lundi(19, 0));
  EXPECT_EQ(Commande(30028)["planning"], ordered_json::array());
}

}  // namespace
}  // namespace valdrix
