#pragma once
// The request workers: a fixed set of threads that may block (database calls, file exports,
// PDF rendering) so that the network threads never do. Jobs run in the order they come, on
// whichever worker is free.

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include <cstddef>
#include <utility>

namespace valdrix {

class PoolTravail {
 public:
  explicit PoolTravail(std::size_t nombre) : pool_(nombre) {}
  ~PoolTravail() { Arreter(); }
  PoolTravail(const PoolTravail&) = delete;
  PoolTravail& operator=(const PoolTravail&) = delete;

  template <class Travail>
  void Soumettre(Travail&& travail) {
    boost::asio::post(pool_, std::forward<Travail>(travail));
  }

  // Lets the running and queued jobs finish, then ends the threads. Jobs submitted afterwards
  // are dropped.
  void Arreter() {
    pool_.join();
  }

 private:
  boost::asio::thread_pool pool_;
};

}  // namespace valdrix
