#pragma once
// The workers: a fixed set of threads that may block (database calls, file exports, PDF
// rendering, event delivery) so that the network threads and the core thread never do. Jobs run
// in the order they come, on whichever worker is free. The program owns one pool for requests,
// events and long jobs; a strand over `Executeur()` runs one job of a serial queue at a time.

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

  boost::asio::thread_pool::executor_type Executeur() { return pool_.get_executor(); }

  // Lets the running and queued jobs finish, then ends the threads. Jobs submitted afterwards
  // are dropped.
  void Arreter() {
    pool_.join();
  }

 private:
  boost::asio::thread_pool pool_;
};

}  // namespace valdrix
