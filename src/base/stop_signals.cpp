/*
 * Blocks SIGTERM and SIGINT and turns them into a descriptor that can be polled and drained.
 */
#include "base/stop_signals.hpp"

#include <csignal>

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace valdrix {

int BloquerSignauxArret() {
  sigset_t signaux;
  sigemptyset(&signaux);
  sigaddset(&signaux, SIGTERM);
  sigaddset(&signaux, SIGINT);
  if (pthread_sigmask(SIG_BLOCK, &signaux, nullptr) != 0) return -1;
  const int descripteur = signalfd(-1, &signaux, SFD_CLOEXEC | SFD_NONBLOCK);
  // With no descriptor to read them from, blocked signals would stay pending unseen.
  if (descripteur < 0) pthread_sigmask(SIG_UNBLOCK, &signaux, nullptr);
  return descripteur;
}

void ViderSignauxArret(int descripteur) {
  signalfd_siginfo info{};
  // Non-blocking, so the loop ends once nothing is pending.
  while (::read(descripteur, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
  }
}

}  // namespace valdrix
