/*
 * Shares the video state of a terminal between threads, each object guarding its own with a mutex.
 * LienVideoBorne carries one slot's status, settings and stop callback; PosteVideo records the
 * current display and the link of each slot. Links are held weakly, so registering one does not
 * keep its session alive.
 */
#include "base/video_display.hpp"

#include <utility>

namespace valdrix {

LienVideoBorne::LienVideoBorne(int iIndiceBorne) : iIndiceBorne_(iIndiceBorne) {
  reglages_.iIndiceBorne = iIndiceBorne;
}

void LienVideoBorne::PreparerStatut() {
  // Call this before the request whose outcome is awaited; otherwise AttendreStatut returns at
  // once with the previous status.
  std::lock_guard verrou(verrou_);
  iVideoStatus_ = VIDEO_EN_ATTENTE;
}

void LienVideoBorne::SignalerStatut(int statut) {
  {
    std::lock_guard verrou(verrou_);
    iVideoStatus_ = statut;
  }
  // Notified after the lock is released, so that a woken thread can take it straight away.
  changement_.notify_all();
}

int LienVideoBorne::Statut() const {
  std::lock_guard verrou(verrou_);
  return iVideoStatus_;
}

int LienVideoBorne::AttendreStatut(std::chrono::milliseconds delai) const {
  std::unique_lock verrou(verrou_);
  // The predicate covers spurious wake-ups and a status set before the wait began. On timeout the
  // result is still VIDEO_EN_ATTENTE.
  changement_.wait_for(verrou, delai, [this] { return iVideoStatus_ != VIDEO_EN_ATTENTE; });
  return iVideoStatus_;
}

void LienVideoBorne::DefinirReglages(ReglagesVideoBorne reglages) {
  std::lock_guard verrou(verrou_);
  // The slot is fixed at construction, whatever index the caller's settings carry.
  reglages.iIndiceBorne = iIndiceBorne_;
  reglages_ = std::move(reglages);
}

ReglagesVideoBorne LienVideoBorne::Reglages() const {
  std::lock_guard verrou(verrou_);
  return reglages_;
}

void LienVideoBorne::DefinirSurArret(std::function<void()> surArret) {
  std::lock_guard verrou(verrou_);
  surArret_ = std::move(surArret);
}

void LienVideoBorne::SignalerArret() const {
  std::function<void()> surArret;
  {
    std::lock_guard verrou(verrou_);
    surArret = surArret_;
  }
  // Called outside the lock: the session takes its own.
  if (surArret) surArret();
}

void PosteVideo::Installer(std::shared_ptr<VideoDisplay> affichage) {
  std::lock_guard verrou(verrou_);
  affichage_ = std::move(affichage);
}

void PosteVideo::Retirer(const VideoDisplay* affichage) {
  std::lock_guard verrou(verrou_);
  // Only the display still installed is removed, so a late call from an old one leaves its
  // successor in place.
  if (affichage_.get() == affichage) affichage_.reset();
}

std::shared_ptr<VideoDisplay> PosteVideo::Affichage() const {
  std::lock_guard verrou(verrou_);
  return affichage_;
}

void PosteVideo::InscrireBorne(const std::shared_ptr<LienVideoBorne>& lien) {
  std::lock_guard verrou(verrou_);
  bornes_[lien->IndiceBorne()] = lien;
}

void PosteVideo::RetirerBorne(const LienVideoBorne* lien) {
  std::lock_guard verrou(verrou_);
  const auto it = bornes_.find(lien->IndiceBorne());
  if (it == bornes_.end()) return;
  // A newer session of the same slot keeps its place.
  const auto actuel = it->second.lock();
  // An entry whose link has expired is erased as well.
  if (!actuel || actuel.get() == lien) bornes_.erase(it);
}

std::shared_ptr<LienVideoBorne> PosteVideo::PremiereBorne() const {
  std::lock_guard verrou(verrou_);
  for (const auto& [indice, lien] : bornes_) {
    // Expired links are skipped, not removed.
    if (auto l = lien.lock()) return l;
  }
  return nullptr;
}

std::shared_ptr<LienVideoBorne> PosteVideo::Borne(int iIndiceBorne) const {
  std::lock_guard verrou(verrou_);
  const auto it = bornes_.find(iIndiceBorne);
  // Null for an unknown slot and for one whose link has expired.
  return it == bornes_.end() ? nullptr : it->second.lock();
}

PosteVideo& PosteVideoProcessus() {
  static PosteVideo poste;
  return poste;
}

}  // namespace valdrix
