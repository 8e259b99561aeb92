#pragma once
// A dedicated attachment that listens to database events (POST_EVENT) through the Firebird OO
// API; SOCI has no events. Firebird calls back on a thread of its own: the callback only copies
// the counts and posts them to the core executor, where the fired names are counted, the
// subscription renewed (a subscription fires once) and each fired name handed on. The first
// delivery after subscribing only sets the baseline counts.

#include "db/pool.hpp"

#include <boost/asio/io_context.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace valdrix {

class TEcouteFirebird {
 public:
  // Called on the core thread with the name of an event that was posted.
  using SurEvenement = std::function<void(const std::string& nom)>;
  // Called on the core thread when the subscription is lost (connection gone); the listener
  // stays inactive until it is made again.
  using SurPerte = std::function<void(const std::string& message)>;

  // Attaches and subscribes to `noms` (at most 15). Throws std::runtime_error with the reason.
  TEcouteFirebird(boost::asio::io_context& coeur, const DefinitionConnexion& definition,
                  std::vector<std::string> noms, SurEvenement surEvenement, SurPerte surPerte);
  // Unsubscribes and detaches, ignoring errors. On the core thread.
  ~TEcouteFirebird();
  TEcouteFirebird(const TEcouteFirebird&) = delete;
  TEcouteFirebird& operator=(const TEcouteFirebird&) = delete;

  bool Actif() const;

 private:
  struct Etat;
  std::shared_ptr<Etat> etat_;
};

}  // namespace valdrix
