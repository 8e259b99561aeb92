/*
 * Loads the kiosk catalogue from a test database and checks the sheet and video lists that come
 * out of it. The tests write rows by SQL, run the loader, then read the lists back through
 * FichesTypeBorne and CatalogueVideos, along with the journal and the exported pictures. Those
 * lists belong to the process and not to a fixture, so each fixture empties them when a test ends.
 * One fixture removes a table to make the loading fail midway; the last one goes through the
 * parameter object on the demo data, from start to stop.
 */
#include "db/kiosk_catalogue.hpp"

#include "base/config.hpp"
#include "base/image_export.hpp"
#include "db/data_module.hpp"
#include "db/parameters.hpp"
#include "support/database_fixture.hpp"

#include <soci/soci.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

namespace valdrix {
namespace {

using test::SuiteBase;
using test::SuiteSchema;

// Gives the first entry whose field `champ` equals `id`, or null. The pointer goes into the list
// itself, so callers keep the list in a local variable for as long as they use it.
template <class T>
const T* ParId(const std::vector<T>& liste, std::int64_t id, std::int64_t T::*champ) {
  const auto it = std::find_if(liste.begin(), liste.end(), [&](const T& e) { return e.*champ == id; });
  return it == liste.end() ? nullptr : &*it;
}

// Goes down through sheets, days and sequences and stops at the first line with this id. The
// pointer goes into `fiches`, which must outlive it.
const TEnr_FicheDetail* DetailParId(const ListeFichesType& fiches, std::int64_t idDetail) {
  for (const auto& fiche : fiches)
    for (const auto& jour : fiche.lstJour)
      for (const auto& sequence : jour.lstSequence)
        if (const auto* d = ParId(sequence.lstDetail, idDetail, &TEnr_FicheDetail::idDetail)) return d;
  return nullptr;
}

// Copies one field of each entry in list order, so comparing the result checks the number of
// entries and their order as well as the values.
template <class T, class Champ>
std::vector<Champ> Champs(const std::vector<T>& liste, Champ T::*champ) {
  std::vector<Champ> valeurs;
  for (const T& e : liste) valeurs.push_back(e.*champ);
  return valeurs;
}

// Works on its own copy. Used where a test does not count on the order in which the rows were
// read.
std::vector<std::int64_t> Tries(std::vector<std::int64_t> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Counts without overlap, since the search resumes after the whole match: "aa" is found once in
// "aaa". `motif` must not be empty, or the search would stay in place.
int Occurrences(const std::string& texte, const std::string& motif) {
  int n = 0;
  for (auto p = texte.find(motif); p != std::string::npos; p = texte.find(motif, p + motif.size())) ++n;
  return n;
}

// `nom` must be a bare file name: an absolute path would replace the folder when the two are
// joined.
bool DansLeDossierDeTravail(const std::string& nom) {
  return std::filesystem::exists(std::filesystem::path(ConfigInterface().sCheminTemporaire) / nom);
}

// A schema without the demo: each test writes the catalogue it is about.
class CatalogueBorne : public SuiteSchema {
 protected:
  void SetUp() override {
    SuiteBase::SetUp();
    ViderCatalogueBorne();
    // Rows that point at others go first: BORNE_VIDEO names a video, and VIDEO names a category.
    Base().Executer({"DELETE FROM BORNE_VIDEO", "DELETE FROM VIDEO", "DELETE FROM VIDEO_CATEGORIE",
                     "DELETE FROM FICHE_TYPE", "DELETE FROM EXERCICE_GROUPE_LIEN",
                     "DELETE FROM EXERCICE_GROUPE", "DELETE FROM EXERCICE", "DELETE FROM EXERCICE_NIVEAU"});
  }
  // Without this, the lists of this test would still be there for the next one in the same
  // process.
  void TearDown() override {
    ViderCatalogueBorne();
    SuiteBase::TearDown();
  }

  // Plays the part of one server start, on a session of its own. The lists are installed as a side
  // effect, and a database error ends up in the journal instead of being thrown, which the failure
  // test below relies on.
  static void Charger() {
    const auto sql = Base().Ouvrir();
    MiseEnCacheImageTep(*sql);
  }

  // One sheet offered at kiosks, with one day holding one sequence (30) for the lines.
  static void FicheAUneSequence() {
    // The ids chain downwards: level 1, sheet 10, day 20, sequence 30. Exercice() writes 1, 10 and
    // 30 into its own rows, so these have to be inserted before them.
    Base().Executer({
        "INSERT INTO EXERCICE_NIVEAU (ENIV_ID, ENIV_LIBELLE) VALUES (1, 'Débutant')",
        "INSERT INTO FICHE_TYPE (FET_ID, FET_NOM, FET_IDENIV, FET_BORNE) VALUES (10, 'Tonus', 1, -1)",
        "INSERT INTO FICHE_TYPE_JOUR (FTJ_ID, FTJ_IDFET, FTJ_IDENIV, FTJ_LIBELLE, FTJ_ORDRE) "
        "VALUES (20, 10, 1, 'Jour 1', 1)",
        "INSERT INTO FICHE_TYPE_SEQUENCE (FTS_ID, FTS_IDFTJ, FTS_ORDRE) VALUES (30, 20, 1)",
    });
  }
};

// An exercise with a picture stored under `extension` (an SQL expression), and when `idLigne` is
// not 0 its line in sequence 30.
std::vector<std::string> Exercice(int id, const std::string& extension, int idLigne = 0) {
  // `extension` is pasted in as it is, so a caller gives 'jpg' with its SQL quotes, or NULL for
  // none.
  std::vector<std::string> lignes{
      "INSERT INTO EXERCICE (EXE_ID, EXE_IDENIV, EXE_NOM, EXE_PHOTO, EXE_PHOTO_EXTENSION) VALUES (" +
      std::to_string(id) + ", 1, 'Exercice " + std::to_string(id) + "', X'FFD8FFE0', " + extension + ")"};
  if (idLigne != 0) {
    lignes.push_back("INSERT INTO FICHE_TYPE_DETAIL (FTD_ID, FTD_IDFET, FTD_IDEXE, FTD_IDFTS) VALUES (" +
                     std::to_string(idLigne) + ", 10, " + std::to_string(id) + ", 30)");
  }
  return lignes;
}

// A video with its file, provider, volume and dates (SQL expressions).
std::vector<std::string> Video(int id, const std::string& fichier, int fournisseur = 0, int volume = 50,
                               const std::string& activation = "NULL",
                               const std::string& expiration = "NULL") {
  // The dates are pasted in as SQL, which lets a case say CURRENT_DATE + 1. `fichier` is put
  // between quotes here, so it must not contain an apostrophe.
  return {"INSERT INTO VIDEO (VIDE_ID, VIDE_LIBELLE, VIDE_FICHIER, VIDE_FOURNISSEUR, VIDE_VOLUME, "
          "VIDE_ACTIVATION, VIDE_EXPIRATION) VALUES (" +
          std::to_string(id) + ", 'Cours " + std::to_string(id) + "', '" + fichier + "', " +
          std::to_string(fournisseur) + ", " + std::to_string(volume) + ", " + activation + ", " +
          expiration + ")"};
}

// Puts presence and volume into one text, so that a case has a single string to compare: "listée,
// volume 50", or "absente" when the video was left out.
std::string EtatVideo(std::int64_t id) {
  const auto videos = CatalogueVideos();
  const auto* v = ParId(*videos, id, &TEnr_VideoDeCours::ID);
  return v ? "listée, volume " + std::to_string(v->iVolume) : "absente";
}

// Looks the picture up from the sheet line and not from the exercise, so the name is checked where
// a kiosk reads it. `fiches` keeps the tree in place while `d` points into it.
std::string PhotoLigne(std::int64_t idLigne) {
  const auto fiches = FichesTypeBorne();
  const auto* d = DetailParId(*fiches, idLigne);
  return d ? d->sPhoto : "ligne absente";
}

TEST_F(CatalogueBorne, EdgeCasesOfPicturesVideosAndSheetLines) {
  FicheAUneSequence();
  // Case 64 needs an absolute path that really exists, as opposed to the missing path of case 63.
  const auto present = Temp() / "present.mp4";
  std::ofstream(present) << "film";

  struct CasLimite {
    const char* sCas;
    std::vector<std::string> lignes;
    std::function<std::string()> constat;
    std::string attendu;
  };
  // Every case is looked at after two starts in a row.
  const std::vector<CasLimite> cas = {
      {"a picture exported at the first start is neither exported nor logged again",
       Exercice(45, "'jpg'"),
       [this] {
         // Two loads have run by now, so a count of 1 shows that the second one did not export the
         // picture again.
         return std::to_string(Occurrences(JournalErreurs(), "Exercice N°45 création de l'image")) +
                (ImageEnCache("exercice", "jpg", 45) ? " ligne, en cache" : " ligne, absente");
       },
       "1 ligne, en cache"},
      {"volume 0 becomes 100", Video(61, "cours.mp4", 0, 0), [] { return EtatVideo(61); }, "listée, volume 100"},
      {"a volume that is set is kept", Video(62, "cours.mp4", 0, 35), [] { return EtatVideo(62); },
       "listée, volume 35"},
      {"an absolute path to a missing file is left out", Video(63, "/nulle/part/cours.mp4"),
       [] { return EtatVideo(63); }, "absente"},
      {"an absolute path to an existing file is kept", Video(64, present.string()),
       [] { return EtatVideo(64); }, "listée, volume 50"},
      {"a bare file name is kept", Video(65, "cours.mp4"), [] { return EtatVideo(65); }, "listée, volume 50"},
      {"a drive letter naming nothing here is left out", Video(66, "C:\\Films\\cours.mp4"),
       [] { return EtatVideo(66); }, "absente"},
      {"a streamed video is kept with an address", Video(67, "https://flux.example/cours", 4),
       [] { return EtatVideo(67); }, "listée, volume 50"},
      {"a streamed video is kept with a missing path", Video(68, "/nulle/part/cours.mp4", 4),
       [] { return EtatVideo(68); }, "listée, volume 50"},
      {"activation tomorrow is not listed", Video(69, "cours.mp4", 0, 50, "CURRENT_DATE + 1"),
       [] { return EtatVideo(69); }, "absente"},
      {"activation today is listed", Video(70, "cours.mp4", 0, 50, "CURRENT_DATE"),
       [] { return EtatVideo(70); }, "listée, volume 50"},
      {"expiry today is listed", Video(71, "cours.mp4", 0, 50, "NULL", "CURRENT_DATE"),
       [] { return EtatVideo(71); }, "listée, volume 50"},
      {"expiry yesterday is not listed", Video(72, "cours.mp4", 0, 50, "NULL", "CURRENT_DATE - 1"),
       [] { return EtatVideo(72); }, "absente"},
      {"extension without a dot", Exercice(41, "'png'", 51), [] { return PhotoLigne(51); }, "exercice41.png"},
      {"extension with a dot, as stored", Exercice(42, "'.PNG'", 52), [] { return PhotoLigne(52); },
       "exercice42.PNG"},
      {"no extension", Exercice(43, "NULL", 53), [] { return PhotoLigne(53); }, "exercice43.jpg"},
      {"an empty extension", Exercice(44, "''", 54), [] { return PhotoLigne(54); }, "exercice44.jpg"},
  };
  for (const auto& c : cas) Base().Executer(c.lignes);

  // The second load finds the pictures the first one exported and builds the lists again; no
  // result may differ because of that.
  Charger();
  Charger();

  // `constat` is a function, not a value, because the lists can only be read once both loads are
  // over.
  for (const auto& c : cas) EXPECT_EQ(c.constat(), c.attendu) << c.sCas;
  // The journal also receives the picture export messages, so it is not expected to be empty; only
  // entries under the loader's name count as errors.
  EXPECT_EQ(Occurrences(JournalErreurs(), "MiseEnCacheImageTep"), 0) << JournalErreurs();
}

TEST_F(CatalogueBorne, AVideoComesWholeWithItsKiosksCategoryAndPicture) {
  // Video 82 is entered before 81, and kiosk 9 before kiosk 7, so that the order of entry cannot
  // pass for the order of the result.
  Base().Executer({
      "INSERT INTO VIDEO_CATEGORIE (VCAT_ID, VCAT_LIBELLE) VALUES (3, 'Renforcement')",
      "INSERT INTO VIDEO (VIDE_ID, VIDE_IDVCAT, VIDE_LIBELLE, VIDE_FICHIER) VALUES (82, 3, 'Zumba', 'zumba.mp4')",
      "INSERT INTO VIDEO (VIDE_ID, VIDE_IDVCAT, VIDE_LIBELLE, VIDE_IMAGE, VIDE_DUREE, VIDE_DESCRIPTION, "
      "VIDE_INTERVENANT, VIDE_FICHIER, VIDE_FOURNISSEUR, VIDE_VOLUME, VIDE_FOURNISSEUR_NOM, VIDE_NIVEAU, "
      "VIDE_LANGUE, VIDE_CIBLE, VIDE_ACTIVATION) VALUES (81, 3, 'Abdos express', X'FFD8FFE0', '00:42:30', "
      "'Gainage et obliques.', 'Karim', 'abdos.mp4', 1, 80, 'Club', 2, 'fr', 1, '2024-01-15')",
      "INSERT INTO VIDEO (VIDE_ID, VIDE_LIBELLE, VIDE_FICHIER) VALUES (83, 'Pilates', 'pilates.mp4')",
      "INSERT INTO BORNE_VIDEO (BVID_ID, BVID_IDBINT, BVID_IDVIDE) VALUES (1, 9, 81)",
      "INSERT INTO BORNE_VIDEO (BVID_ID, BVID_IDBINT, BVID_IDVIDE) VALUES (2, 7, 81)",
      "INSERT INTO BORNE_VIDEO (BVID_ID, BVID_IDBINT, BVID_IDVIDE) VALUES (3, 7, 83)",
  });

  Charger();

  const auto videos = CatalogueVideos();
  // Sorted by title: Abdos express, Pilates, Zumba. This is neither the id order (81, 82, 83) nor
  // the order of entry (82, 81, 83).
  EXPECT_EQ(Champs(*videos, &TEnr_VideoDeCours::ID), (std::vector<std::int64_t>{81, 83, 82}));
  const auto* v = ParId(*videos, 81, &TEnr_VideoDeCours::ID);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->sLibelle, "Abdos express");
  // Durations are held in days: 00:42:30 is 42 * 60 + 30 = 2550 seconds, divided by 86400.
  EXPECT_DOUBLE_EQ(v->dtDuree.Jours(), (42 * 60 + 30) / 86400.0);
  EXPECT_EQ(v->sDescription, "Gainage et obliques.");
  EXPECT_EQ(v->sIntervenant, "Karim");
  EXPECT_EQ(v->sVideo, "abdos.mp4");
  EXPECT_EQ(v->iFournisseur, 1);
  EXPECT_EQ(v->iVolume, 80);
  EXPECT_EQ(v->sFournisseurNom, "Club");
  EXPECT_EQ(v->Niveau, 2);
  EXPECT_EQ(v->Langue, "fr");
  EXPECT_EQ(v->Cible, 1);
  EXPECT_EQ(v->Activation, DateHeure::Composer({2024, 1, 15}));
  // The insert gives no expiry, and the NULL has to come out as an empty date.
  EXPECT_TRUE(v->Expiration.EstVide());
  EXPECT_EQ(Tries(v->lstBorne), (std::vector<std::int64_t>{7, 9}));
  EXPECT_EQ(v->lstCategorie, std::vector<std::int64_t>{3});
  // The exported picture's file name, served from the working folder.
  EXPECT_TRUE(std::regex_match(v->sPhoto, std::regex("video[0-9a-f]{32}\\.jpg"))) << v->sPhoto;
  // A well-formed name does not prove that the picture was written, so the file itself is looked
  // for.
  EXPECT_TRUE(DansLeDossierDeTravail(v->sPhoto)) << v->sPhoto;
  EXPECT_EQ(Occurrences(JournalErreurs(), "Vidéo N°81 création de l'image"), 1) << JournalErreurs();

  // Video 82 has neither picture nor kiosk. A value carried over from video 81 during the reading
  // would show up here.
  const auto* sansImage = ParId(*videos, 82, &TEnr_VideoDeCours::ID);
  ASSERT_NE(sansImage, nullptr);
  EXPECT_EQ(sansImage->sPhoto, "");
  EXPECT_TRUE(sansImage->lstBorne.empty());
  EXPECT_EQ(sansImage->lstCategorie, std::vector<std::int64_t>{3});
  EXPECT_EQ(ParId(*videos, 83, &TEnr_VideoDeCours::ID)->lstBorne, std::vector<std::int64_t>{7});
}

// A database whose kiosk table of the videos is gone: the error comes while the videos are read,
// after the sheets are done.
class CatalogueEnPanne : public CatalogueBorne {
 public:
  // Runs once for the whole suite. It hides the function of the base class, which therefore has to
  // be called by name to create the schema before the table is dropped.
  static void SetUpTestSuite() {
    CatalogueBorne::SetUpTestSuite();
    Base().Executer({"DROP TABLE BORNE_VIDEO"});
  }

 protected:
  // Bypasses CatalogueBorne::SetUp on purpose: its deletes start with BORNE_VIDEO, which no longer
  // exists here.
  void SetUp() override {
    SuiteBase::SetUp();
    ViderCatalogueBorne();
  }
};

TEST_F(CatalogueEnPanne, ADatabaseErrorIsLoggedAndInstallsNoHalfList) {
  FicheAUneSequence();
  // Video() returns a list holding one statement; [0] takes it out so that both rows go in with
  // one call.
  Base().Executer({Video(91, "cours.mp4")[0], Video(92, "cours.mp4")[0]});
  // What a previous start left would be stale: the list is rebuilt from nothing or not at all.
  InstallerCatalogueVideos({TEnr_VideoDeCours{}});

  Charger();

  const std::string journal = JournalErreurs();
  EXPECT_EQ(Occurrences(journal, "MiseEnCacheImageTep: "), 1) << journal;
  // The sheets were complete before the error, so they are installed even though the videos
  // failed.
  EXPECT_EQ(Champs(*FichesTypeBorne(), &TEnr_FicheType::ID), std::vector<std::int64_t>{10});
  // Empty means that neither the entry installed above nor videos 91 and 92 are served.
  EXPECT_TRUE(CatalogueVideos()->empty());
}

// The demo club, started the way the server starts it.
class CatalogueDemo : public SuiteBase {
 protected:
  // The lists and the Brenk definition are both reached through free functions and would outlive
  // the test, so they are cleared before the base fixture is taken down.
  void TearDown() override {
    ViderCatalogueBorne();
    DefinirDefinitionBrenk(nullptr);
    SuiteBase::TearDown();
  }
  // The data module needs an executor to be built; this test never runs it.
  boost::asio::io_context coeur_;
};

TEST_F(CatalogueDemo, TheStartLoadsTheSheetTreesInOrderAndTheStopEmptiesTheLists) {
  auto dm = std::make_shared<TdmInterface>(coeur_, TdmInterface::Options{std::chrono::milliseconds(0), {}});
  TParametresBase parametres(dm);
  // The pair is a loader and its counterpart: InitialiserParametre has to run the first, and
  // ViderListes at the end of the test the second.
  parametres.DefinirCatalogue({MiseEnCacheImageTep, ViderCatalogueBorne});
  const auto r = parametres.InitialiserParametre();
  ASSERT_TRUE(r.bSucces) << r.sRaison << JournalErreurs();

  const auto fiches = FichesTypeBorne();
  // By name; the template not offered at kiosks is not there.
  ASSERT_EQ(Champs(*fiches, &TEnr_FicheType::sLibelle),
            (std::vector<std::string>{"Force haut du corps", "Remise en forme"}));
  // Both sheets carry the same 2, the length of the list, although they differ in days (1 and 2)
  // and in exercises (1 and 4).
  for (const auto& f : *fiches) EXPECT_EQ(f.iNombre, 2);
  const TEnr_FicheType& forme = (*fiches)[1];
  EXPECT_EQ(forme.ID, 5240);
  EXPECT_EQ(forme.sObjectif, "");
  EXPECT_EQ(forme.iNombreExercice, 4);
  EXPECT_EQ(forme.iNombreJour, 2);
  EXPECT_EQ((*fiches)[0].iNombreExercice, 1);
  EXPECT_EQ((*fiches)[0].iNombreJour, 1);

  // Days and sequences by their order, whatever order they were entered in.
  ASSERT_EQ(Champs(forme.lstJour, &TEnr_FicheJour::idJour), (std::vector<std::int64_t>{5270, 5271}));
  const TEnr_FicheJour& jour1 = forme.lstJour[0];
  EXPECT_EQ(jour1.idNiveau, 5200);
  EXPECT_EQ(jour1.sNiveau, "Débutant");
  EXPECT_EQ(jour1.sLibelle, "Haut du corps");
  EXPECT_EQ(jour1.sDescription, "Pectoraux et dos, charges légères.");
  EXPECT_EQ(jour1.sPhoto, "");
  EXPECT_EQ(jour1.iOrdre, 1);
  EXPECT_EQ(jour1.iCalorie, 250);
  EXPECT_EQ(jour1.iDuree, 45);
  EXPECT_EQ(Champs(forme.lstJour[1].lstSequence, &TEnr_FicheSequence::idSequence),
            (std::vector<std::int64_t>{5276, 5277}));
  EXPECT_EQ(forme.lstJour[1].lstSequence[0].iType, 1);

  ASSERT_EQ(jour1.lstSequence.size(), 1u);
  const auto& lignes = jour1.lstSequence[0].lstDetail;
  // The order of the lines within a sequence is not relied on: the ids are sorted, and the line is
  // then found by its id.
  EXPECT_EQ(Tries(Champs(lignes, &TEnr_FicheDetail::idDetail)), (std::vector<std::int64_t>{5250, 5251}));
  const auto* developpe = ParId(lignes, 5250, &TEnr_FicheDetail::idDetail);
  ASSERT_NE(developpe, nullptr);
  EXPECT_EQ(developpe->idExercice, 5220);
  EXPECT_EQ(developpe->iOrdre, 1);
  EXPECT_EQ(developpe->sCommentaire, "Charge légère");
  EXPECT_EQ(developpe->sLibelle, "Développé couché");
  EXPECT_EQ(developpe->sLibelleAnglais, "Bench press");
  EXPECT_EQ(developpe->sLlibelleMachine, "Presse pectorale");
  EXPECT_EQ(developpe->sDescription, "Dos plaqué au banc.\nExpirer en poussant.");
  EXPECT_EQ(developpe->sNote, developpe->sDescription);
  EXPECT_EQ(developpe->sNumero, "12");
  EXPECT_EQ(developpe->iType, 0);
  EXPECT_EQ(developpe->sMuscle, "Pectoraux");
  EXPECT_EQ(developpe->sNiveau, "Débutant");
  EXPECT_EQ(developpe->sPhoto, "exercice5220.jpg");
  EXPECT_EQ(developpe->sVideo, "developpe.mp4");
  std::vector<std::int32_t> repetitions;
  // Packs the set number and its repetitions into one integer: set 1 with 12 repetitions gives
  // 112, set 3 with 8 gives 308. This stays unambiguous while repetitions are below 100.
  for (const auto& s : developpe->lstSerie) repetitions.push_back(s.iOrdre * 100 + s.iRepetition);
  std::sort(repetitions.begin(), repetitions.end());
  EXPECT_EQ(repetitions, (std::vector<std::int32_t>{112, 210, 308}));

  const auto& cardio = forme.lstJour[1].lstSequence[0].lstDetail;
  ASSERT_EQ(cardio.size(), 1u);
  ASSERT_EQ(cardio[0].lstSerie.size(), 1u);
  const TEnr_FicheSerie& s = cardio[0].lstSerie[0];
  EXPECT_EQ(s.idSerie, 5285);
  EXPECT_EQ(s.iTemps, 1200);
  EXPECT_EQ(s.iVitesse, 8);
  EXPECT_EQ(s.iRPM, 60);
  EXPECT_EQ(s.iNiveau_Minimum, 4);
  EXPECT_EQ(s.iNiveau_Maximum, 7);
  EXPECT_EQ(s.iPulsation_Minimum, 120);
  EXPECT_EQ(s.iPulsation_Maximum, 150);

  // The one exercise picture of the demo went to the working folder.
  EXPECT_EQ(Occurrences(JournalErreurs(), "Exercice N°5220 création de l'image"), 1) << JournalErreurs();
  // Asked for with a dot here and without one in the edge cases above; both spellings must find
  // the picture.
  EXPECT_TRUE(ImageEnCache("exercice", ".jpg", 5220));

  parametres.ViderListes();
  // Both lists are fetched again, because `fiches` was taken before they were emptied.
  EXPECT_TRUE(FichesTypeBorne()->empty());
  EXPECT_TRUE(CatalogueVideos()->empty());
}

}  // namespace
}  // namespace valdrix
