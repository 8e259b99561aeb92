// Asio, compiled once for every program (separate compilation).
#include <boost/asio/impl/src.hpp>
