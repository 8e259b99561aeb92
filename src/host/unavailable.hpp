#pragma once
// Stand-ins for the subsystems a start needs while they are not part of the program: the start
// then fails the way a missing database fails, and nothing listens.

#include "host/interfaces.hpp"

namespace valdrix {

class ParametresIndisponibles final : public IParametres {
 public:
  ResultatParametres InitialiserParametre() override;
  void ViderListes() override {}
};

class HttpIndisponible final : public IServeurHttp {
 public:
  void Activer(int port) override;
  void Desactiver() override {}
  bool EstActif() const override { return false; }
  void LibererSessions() override {}
  void PurgerSessionsInactives() override {}
  CompteSessions ActualiserSessions() override { return {}; }
};

class EvenementsIndisponibles final : public IEvenements {
 public:
  bool ActiverEvent() override { return false; }
  void DesactiverEvent() override {}
  DateHeure DernierEvent() const override { return DateHeure::Maintenant(); }
  void DeconnecterBase() override {}
};

}  // namespace valdrix
