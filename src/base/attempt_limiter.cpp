#include "base/attempt_limiter.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace valdrix {

TLimiteurTentatives::TLimiteurTentatives(Regle regle, std::function<Instant()> maintenant)
    : regle_(regle), maintenant_(std::move(maintenant)) {
  dernierNettoyage_ = maintenant_();
}

void TLimiteurTentatives::Prolonger(Etat& e, Instant t) {
  e.delai = e.delai.count() == 0 ? regle_.delaiPremier : std::min(e.delai * 2, regle_.delaiMax);
  e.finRefus = t + e.delai;
}

bool TLimiteurTentatives::Oublie(Etat& e, Instant t) const {
  while (!e.tentatives.empty() && t - e.tentatives.front() >= regle_.fenetre) e.tentatives.pop_front();
  if (!e.tentatives.empty() || t < e.finRefus) return false;
  e.delai = std::chrono::seconds(0);
  return true;
}

void TLimiteurTentatives::Nettoyer(Instant t) {
  if (t - dernierNettoyage_ < regle_.fenetre) return;
  dernierNettoyage_ = t;
  for (auto it = etats_.begin(); it != etats_.end();) {
    it = Oublie(it->second, t) ? etats_.erase(it) : std::next(it);
  }
}

bool TLimiteurTentatives::Refuser(const std::string& cle) {
  const Instant t = maintenant_();
  std::lock_guard verrou(verrou_);
  Nettoyer(t);
  const auto it = etats_.find(cle);
  if (it == etats_.end() || t >= it->second.finRefus) return false;
  Prolonger(it->second, t);
  return true;
}

bool TLimiteurTentatives::Compter(const std::string& cle) {
  const Instant t = maintenant_();
  std::lock_guard verrou(verrou_);
  Nettoyer(t);
  Etat& e = etats_[cle];
  Oublie(e, t);
  e.tentatives.push_back(t);
  if (static_cast<int>(e.tentatives.size()) < regle_.iSeuil) return false;
  // Only the threshold's worth is needed to know it is still reached.
  while (static_cast<int>(e.tentatives.size()) > regle_.iSeuil) e.tentatives.pop_front();
  Prolonger(e, t);
  return true;
}

void TLimiteurTentatives::Oublier(const std::string& cle) {
  std::lock_guard verrou(verrou_);
  etats_.erase(cle);
}

std::chrono::seconds TLimiteurTentatives::RefusRestant(const std::string& cle) {
  const Instant t = maintenant_();
  std::lock_guard verrou(verrou_);
  const auto it = etats_.find(cle);
  if (it == etats_.end() || t >= it->second.finRefus) return std::chrono::seconds(0);
  return std::chrono::ceil<std::chrono::seconds>(it->second.finRefus - t);
}

std::size_t TLimiteurTentatives::NombreCles() {
  std::lock_guard verrou(verrou_);
  Nettoyer(maintenant_());
  return etats_.size();
}

}  // namespace valdrix
