# The stand-in card payment gateway: a library for the suites, a program for the browser tests
# and the demo. It talks to the server as a client only.
set(_passerelle ${PROJECT_SOURCE_DIR}/tests/support)
add_library(valdrix_gateway_simulator STATIC
  ${_passerelle}/gateway_signing.cpp
  ${_passerelle}/gateway_simulator.cpp
)
target_include_directories(valdrix_gateway_simulator PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(valdrix_gateway_simulator
  PRIVATE valdrix::http OpenSSL::Crypto valdrix::warnings)
add_executable(gateway_simulator ${_passerelle}/gateway_simulator_main.cpp)
target_link_libraries(gateway_simulator PRIVATE valdrix_gateway_simulator valdrix::warnings)
