#pragma once
// The operator front when the server runs without a window: its log goes to standard output and
// the operator drives it with signals.

#include "host/interfaces.hpp"

namespace valdrix {

class FaceTerminal final : public IFaceOperateur {
 public:
  void MontrerEtat(const EtatConsole&) override {}
  void MontrerSessions(const CompteSessions& compte) override;
  int NombreEcrans() const override { return 0; }
  void Minimiser() override {}
  void Montrer() override;
  void AfficherEcranVideo() override {}
  void LibererEcranVideo() override {}

 private:
  CompteSessions dernier_{};
};

}  // namespace valdrix
