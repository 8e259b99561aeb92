#pragma once
// How the core reaches the console: the operator front the life cycle calls from the core
// thread, and the sink of the console log, which any thread writes. Both only queue calls to
// the window thread; nothing here touches a widget from another thread.

#include "base/log.hpp"
#include "host/interfaces.hpp"
#include "video/video_window.hpp"

#include <QObject>

#include <atomic>

namespace valdrix {

class TfrmPrincipale;

class TFaceConsole final : public IFaceOperateur {
 public:
  // Create on the window thread; `fenetre` must outlive the core thread's use of the face.
  explicit TFaceConsole(TfrmPrincipale& fenetre);

  void MontrerEtat(const EtatConsole& etat) override;
  void MontrerSessions(const CompteSessions& compte) override;
  int NombreEcrans() const override { return nombreEcrans_.load(); }
  void Minimiser() override;
  void Montrer() override;
  // The second screen: made once on the window thread, shown full screen on the monitor
  // without the console and installed as the kiosks' display; freed and closed on request.
  void AfficherEcranVideo() override;
  void LibererEcranVideo() override;

 private:
  void CompterEcrans();

  TfrmPrincipale& fenetre_;
  // The core asks for the monitor count from its own thread: kept here, refreshed on the window
  // thread whenever a monitor comes or goes.
  std::atomic<int> nombreEcrans_{0};
  // Window thread only.
  TEcranVideoConsole ecranVideo_;
  // Receiver of the monitor signals; its destruction disconnects them with the face.
  QObject gardien_;
};

// A console sink that appends each line to the window's log, from any thread.
ConsoleSink SortieVersConsole(TfrmPrincipale& fenetre);

// Sends the console log to the window for the life of the object; afterwards lines go to
// standard output again.
class SortieConsoleInstallee {
 public:
  explicit SortieConsoleInstallee(TfrmPrincipale& fenetre);
  ~SortieConsoleInstallee();
  SortieConsoleInstallee(const SortieConsoleInstallee&) = delete;
  SortieConsoleInstallee& operator=(const SortieConsoleInstallee&) = delete;
};

}  // namespace valdrix
