// Asio and Beast are compiled once, here, instead of in every file that includes them: the
// headers alone make each such file several times slower to build.
#include <boost/asio/impl/src.hpp>
#include <boost/asio/ssl/impl/src.hpp>
#include <boost/beast/src.hpp>
