/*
 * Writes the console log and the daily error file, each under its own lock, and reports folders
 * that cannot be written to. The error file is opened, appended to and closed at each call, and
 * the outcome is then reported. A failure goes to standard error and the console sink, not back to
 * the error file, so reporting cannot loop. One flag per folder remembers that a failure was
 * already said. Locks, sink, name and flags are function-local statics, ready at first use even
 * before main.
 */
#include "base/log.hpp"

#include "base/paths.hpp"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <system_error>

namespace valdrix {
namespace {

struct HeureLocale {
  std::tm tm{};
  int ms = 0;
};

HeureLocale Decomposer(std::chrono::system_clock::time_point t) {
  HeureLocale h;
  const std::time_t secondes = std::chrono::system_clock::to_time_t(t);
  // localtime_r fills our own struct, where localtime may share one buffer between threads.
  localtime_r(&secondes, &h.tm);
  h.ms = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count() % 1000);
  // Before 1970 the remainder is negative: -1 ms becomes 999.
  if (h.ms < 0) h.ms += 1000;
  return h;
}

std::string Heure(std::chrono::system_clock::time_point t, char separateurMs) {
  const HeureLocale h = Decomposer(t);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d%c%03d", h.tm.tm_hour, h.tm.tm_min, h.tm.tm_sec,
                separateurMs, h.ms);
  return buf;
}

std::mutex& VerrouConsole() {
  static std::mutex m;
  return m;
}
ConsoleSink& Sortie() {
  static ConsoleSink sink;
  return sink;
}

// Every writer of the error log file takes this lock, so lines are never interleaved.
std::mutex& VerrouFichier() {
  static std::mutex m;
  return m;
}
std::string& NomProgramme() {
  static std::string nom = "valdrix";
  return nom;
}

// Atomic, because the flags are set and cleared without holding either log's lock.
std::atomic<bool>& EnPanne(LieuEcriture lieu) {
  static std::atomic<bool> journal{false};
  static std::atomic<bool> travail{false};
  return lieu == LieuEcriture::JournalErreurs ? journal : travail;
}

}  // namespace

std::string HeureConsole(std::chrono::system_clock::time_point t) { return Heure(t, '.'); }
std::string HeureFichier(std::chrono::system_clock::time_point t) { return Heure(t, ':'); }

std::string NomFichierLog(std::chrono::system_clock::time_point t, std::string_view programme) {
  const HeureLocale h = Decomposer(t);
  char buf[32];
  // tm_year counts from 1900 and tm_mon from 0: 5 March 2024 is held as 124 and 2, giving
  // "240305".
  std::snprintf(buf, sizeof buf, "%02d%02d%02d", h.tm.tm_year % 100, h.tm.tm_mon + 1, h.tm.tm_mday);
  return "Log - " + std::string(buf) + "- " + std::string(programme) + ".txt";
}

void InstallerSortieConsole(ConsoleSink sink) {
  std::lock_guard lock(VerrouConsole());
  Sortie() = std::move(sink);
}

void Log(std::string_view sToLog) {
  std::string ligne = HeureConsole(std::chrono::system_clock::now());
  ligne += ": ";
  ligne += sToLog;
  // The sink runs with this lock held, so it must not call Log itself: the mutex is not recursive.
  std::lock_guard lock(VerrouConsole());
  if (Sortie()) {
    Sortie()(ligne);
  } else {
    std::cout << ligne << std::endl;
  }
}

void DefinirNomProgrammeLog(std::string nom) {
  std::lock_guard lock(VerrouFichier());
  NomProgramme() = std::move(nom);
}

void SignalerEchecEcriture(LieuEcriture lieu, const std::filesystem::path& chemin, int erreur) noexcept {
  try {
    // exchange sets the flag and reads its old value in one step, so of several threads failing
    // together a single one goes on to print.
    if (EnPanne(lieu).exchange(true)) return;
    const std::string raison =
        erreur != 0 ? std::error_code(erreur, std::generic_category()).message() : "écriture refusée";
    std::string ligne = HeureConsole(std::chrono::system_clock::now());
    ligne += lieu == LieuEcriture::JournalErreurs ? ": Journal d'erreurs: " : ": Dossier de travail: ";
    ligne += "écriture impossible dans " + chemin.string() + " (" + raison + ")";
    std::lock_guard lock(VerrouConsole());
    if (Sortie()) Sortie()(ligne);
    std::cerr << ligne << std::endl;
  } catch (...) {
    // Saying it is all that can be done; a failure to say it changes nothing for the caller.
  }
}

void SignalerReussiteEcriture(LieuEcriture lieu) noexcept { EnPanne(lieu).store(false); }

void EcrireFichierLog(std::string_view texte) noexcept {
  std::filesystem::path fichier;
  int erreur = 0;
  bool ecrit = false;
  try {
    const auto maintenant = std::chrono::system_clock::now();
    std::lock_guard lock(VerrouFichier());
    fichier = DossierTempSysteme() / NomFichierLog(maintenant, NomProgramme());
    // Cleared so that an error left by an earlier call is not taken for this one's.
    errno = 0;
    std::ofstream sortie(fichier, std::ios::app | std::ios::binary);
    sortie << HeureFichier(maintenant) << ">>" << texte << "\r\n";
    // A full disk shows only when the line leaves the buffer.
    sortie.close();
    erreur = errno;
    ecrit = !sortie.fail();
  } catch (...) {
    erreur = errno;
  }
  // Said outside the file lock, so that the two logs' locks are never held together.
  if (ecrit) {
    SignalerReussiteEcriture(LieuEcriture::JournalErreurs);
  } else {
    SignalerEchecEcriture(LieuEcriture::JournalErreurs, fichier, erreur);
  }
}

}  // namespace valdrix
