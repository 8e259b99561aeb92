/*
 * Checks the decisions behind the video screen as plain functions, with no window, database or
 * disk. The current time, the test for a file's existence and the random generator are passed in,
 * so results can be repeated. Tables of cases sit on the limits of each rule, and each failure
 * names its case.
 */
#include "video/video_schedule.hpp"

#include <gtest/gtest.h>

#include <set>

namespace valdrix {
namespace {

// DateHeure counts in days, so a time is a fraction of 86400 seconds: 10:05:00 is 36300 / 86400.
// The day part is zero.
DateHeure A(int h, int m, int s) { return DateHeure((h * 3600 + m * 60 + s) / 86400.0); }

// The id 7 serves as a marker: finding it in a decision shows that the planned video was kept.
TEnr_VideoPlanifiee Planifiee(DateHeure heure, std::string fichier,
                              std::string dossier = "/films") {
  TEnr_VideoPlanifiee p;
  p.video.idVideo = 7;
  p.video.dtHeure = heure;
  p.video.sLibelle = "Body pump";
  p.video.iFournisseur = 1;
  p.video.sFichier = std::move(fichier);
  p.sDossierFilms = std::move(dossier);
  return p;
}

TEST(DeciderPlanning, QueuesWithinTheLookAheadAndFindsTheFileInTheFilmFolder) {
  const std::set<std::string> fichiers = {"/films/pump.mp4", "/ailleurs/yoga.mp4"};
  // The set stands in for the disk; the decision learns about files only through this function.
  const FichierExiste existe = [&](const std::string& f) { return fichiers.count(f) > 0; };
  using E = DecisionPlanning::Etat;
  struct Cas {
    const char* nom;
    std::optional<TEnr_VideoPlanifiee> ligne;
    E etat;
    int delai;
    std::string fichier;
    std::string message;
  };
  const DateHeure maintenant = A(10, 0, 0);
  // The limit is 300 seconds, included. From 10:00:00, a start at 10:05:00 is 300 away and is
  // queued; 10:05:01 is 301 away, so it is not queued and the delay is held at 300. A missing file
  // still gives the time left, 120 for 10:02:00.
  const Cas cas[] = {
      {"nothing planned", std::nullopt, E::Aucune, 300, "", "Aucune vidéo programmée"},
      {"300 s away is queued", Planifiee(A(10, 5, 0), "pump.mp4"), E::EnFile, 300,
       "/films/pump.mp4", "Prochaine vidéo: /films/pump.mp4 à 10:05:00"},
      {"301 s away is not", Planifiee(A(10, 5, 1), "pump.mp4"), E::Lointaine, 300, "",
       "Body pump à 10:05:01"},
      {"a path that exists is kept", Planifiee(A(10, 1, 0), "/ailleurs/yoga.mp4"), E::EnFile, 60,
       "/ailleurs/yoga.mp4", "Prochaine vidéo: /ailleurs/yoga.mp4 à 10:01:00"},
      {"a folder with its separator", Planifiee(A(10, 0, 30), "pump.mp4", "/films/"), E::EnFile, 30,
       "/films/pump.mp4", "Prochaine vidéo: /films/pump.mp4 à 10:00:30"},
      {"within the second fires at once", Planifiee(A(10, 0, 0), "pump.mp4"), E::EnFile, 0,
       "/films/pump.mp4", "Prochaine vidéo: /films/pump.mp4 à 10:00:00"},
      {"missing everywhere", Planifiee(A(10, 2, 0), "absent.mp4"), E::Introuvable, 120, "",
       "Vidéo non trouvée: /films/absent.mp4 ou absent.mp4"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const DecisionPlanning d = DeciderPlanning(maintenant, c.ligne, existe);
    EXPECT_EQ(d.etat, c.etat);
    EXPECT_EQ(d.iDelaiSecondes, c.delai);
    EXPECT_EQ(d.sMessage, c.message);
    EXPECT_EQ(d.video.sFichier, c.fichier);
    // Outside the queued state the decision must carry no video, so a caller cannot start one by
    // mistake: the id is -1 and the file name empty.
    EXPECT_EQ(d.video.idVideo, c.etat == E::EnFile ? 7 : -1);
  }
}

TEST(ChoisirPublicite, NeverTheSamePictureTwiceInARowAndEveryPictureComes) {
  for (const int nombre : {2, 3, 5}) {
    // A fixed seed gives the same draws on each run, so a failing step can be found again.
    std::mt19937 generateur(1234);
    std::set<int> vues;
    // -1 means that no picture is shown yet, so the first draw is free to take any index.
    int actuel = -1;
    for (int i = 0; i < 200; ++i) {
      const int suivant = ChoisirPublicite(nombre, actuel, generateur);
      ASSERT_NE(suivant, actuel) << nombre << " pictures, step " << i;
      ASSERT_GE(suivant, 0);
      ASSERT_LT(suivant, nombre);
      vues.insert(suivant);
      actuel = suivant;
    }
    EXPECT_EQ(static_cast<int>(vues.size()), nombre);
  }
  std::mt19937 generateur(1);
  // With a single picture the rule against repeats cannot hold and 0 comes back again. With none,
  // the answer is -1.
  EXPECT_EQ(ChoisirPublicite(1, 0, generateur), 0);
  EXPECT_EQ(ChoisirPublicite(0, -1, generateur), -1);
}

TEST(NomFichierPublicite, KeepsOnlyPlainExtensions) {
  // The leading dot is optional and the case is kept. Anything beyond letters and digits falls
  // back to jpeg, so "../x" cannot carry a path into the file name.
  const std::pair<std::string, std::string> cas[] = {
      {"", "SecondPub3.jpeg"},      {".png", "SecondPub3.png"},   {"png", "SecondPub3.png"},
      {"JPG2", "SecondPub3.JPG2"},  {".", "SecondPub3.jpeg"},     {"../x", "SecondPub3.jpeg"},
      {".p/ng", "SecondPub3.jpeg"}, {"..png", "SecondPub3.jpeg"}, {"png ", "SecondPub3.jpeg"},
      {"é", "SecondPub3.jpeg"},
  };
  for (const auto& [extension, nom] : cas)
    EXPECT_EQ(NomFichierPublicite(3, extension), nom) << extension;
}

TEST(ArgumentsLecteurs, ConfigurationLinesAndPlayerArguments) {
  // The folder is dropped from the film path, and the text ends with an empty line.
  EXPECT_EQ(ContenuConfigurationLecteur("club", "s3cret", "/films/cours/pump.mp4"),
            "login=club\npass=s3cret\ninstantplay=pump.mp4\nenable_update=0\nexit_on_end_play=1\n"
            "enabledSecondScreen=0\n\n");
  // The rectangle is given as left, top, width, height: 1280 goes to -left and 1920 to -x. The
  // path with a space stays one element and needs no quoting.
  const std::vector<std::string> attendu = {"-decryption_key",
                                            "00112233445566778899aabbccddeeff",
                                            "-autoexit",
                                            "-x",
                                            "1920",
                                            "-y",
                                            "1080",
                                            "-left",
                                            "1280",
                                            "-top",
                                            "0",
                                            "-noborder",
                                            "-i",
                                            "/films/a b.mp4"};
  EXPECT_EQ(
      ArgumentsFfplay("00112233445566778899aabbccddeeff", {1280, 0, 1920, 1080}, "/films/a b.mp4"),
      attendu);
}

TEST(ReglesVideo, WeekdayBitsVolumeAndDisplayTime) {
  // Day n gives 1 shifted left by n - 1, so day 5 gives 16. Days outside 1 to 7 give 0 and match
  // no day.
  const std::pair<int, int> jours[] = {{1, 1},  {2, 2},  {3, 4}, {4, 8}, {5, 16},
                                       {6, 32}, {7, 64}, {0, 0}, {8, 0}};
  for (const auto& [jour, bit] : jours) EXPECT_EQ(BitJour(jour), bit) << jour;
  // The volume is a percentage divided by 100. Values outside 0 to 100 give full volume, -1
  // included.
  const std::pair<int, float> volumes[] = {{0, 0.0f},   {35, 0.35f}, {99, 0.99f},
                                           {100, 1.0f}, {250, 1.0f}, {-1, 1.0f}};
  for (const auto& [volume, lineaire] : volumes)
    EXPECT_FLOAT_EQ(VolumeLineaire(volume), lineaire) << volume;
  EXPECT_EQ(DureeAffichageMs(A(0, 0, 8)), 8000);
  // Only the time of day counts: the 45000 whole days are dropped and 90.5 seconds become 90500
  // ms.
  EXPECT_EQ(DureeAffichageMs(DateHeure(45000.0 + 90.5 / 86400.0)), 90500);
}

}  // namespace
}  // namespace valdrix
