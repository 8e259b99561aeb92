#pragma once
// What the second screen's tests share: short videos made by ffmpeg once per run, a wait that
// keeps the Qt event loop turning, a kiosk link that records what the screen told it.

#include "base/video_display.hpp"
#include "support/database_fixture.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace valdrix::test {

// Runs the event loop until `condition` holds or `delaiMs` passes; whether it held.
inline bool AttendreQue(const std::function<bool()>& condition, int delaiMs = 10000) {
  QElapsedTimer chrono;
  chrono.start();
  while (!condition()) {
    if (chrono.elapsed() > delaiMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

// The key and key id of the encrypted test video (32 hexadecimal digits each).
inline const std::string CLE_TEST = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
inline const std::string ID_CLE_TEST = "00112233445566778899aabbccddeeff";

// The test videos, made once per run in a folder of their own.
class VideosTest {
 public:
  static const VideosTest& Instance() {
    static VideosTest videos;
    return videos;
  }
  std::filesystem::path claire;    // 2 s, H.264 in MP4
  std::filesystem::path chiffree;  // 4 s, encrypted with CLE_TEST
  bool pretes = false;

 private:
  VideosTest() {
    dossier_ =
        std::filesystem::temp_directory_path() / ("valdrix-videos-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dossier_);
    claire = dossier_ / "cours.mp4";
    chiffree = dossier_ / "cours-chiffre.mp4";
    const auto faire = [](const std::filesystem::path& sortie, const std::string& duree,
                          std::vector<std::string> extra) {
      std::vector<std::string> args = {"-y",
                                       "-loglevel",
                                       "error",
                                       "-f",
                                       "lavfi",
                                       "-i",
                                       "testsrc=size=320x240:rate=25:duration=" + duree,
                                       "-c:v",
                                       "libx264",
                                       "-pix_fmt",
                                       "yuv420p"};
      args.insert(args.end(), extra.begin(), extra.end());
      args.push_back(sortie.string());
      return ExecuterProgramme("ffmpeg", args) == 0;
    };
    pretes =
        faire(claire, "2", {}) && faire(chiffree, "4",
                                        {"-encryption_scheme", "cenc-aes-ctr", "-encryption_key",
                                         CLE_TEST, "-encryption_kid", ID_CLE_TEST});
  }
  ~VideosTest() {
    std::error_code ec;
    std::filesystem::remove_all(dossier_, ec);
  }
  std::filesystem::path dossier_;
};

// A kiosk's link that remembers the statuses reported and the end of its video.
struct BorneTest {
  explicit BorneTest(int indice, int delai = 0) : lien(std::make_shared<LienVideoBorne>(indice)) {
    ReglagesVideoBorne r;
    r.iVideoDelai = delai;
    lien->DefinirReglages(r);
    lien->DefinirSurArret([this] { ++arrets; });
    lien->PreparerStatut();
  }
  std::shared_ptr<LienVideoBorne> lien;
  std::atomic<int> arrets{0};
};

}  // namespace valdrix::test
