# The simulated body-composition analyser as a program, for the browser tests and the demo. It
# needs nothing of the server: a pseudo-terminal and a thread.
set(_analyseur ${PROJECT_SOURCE_DIR}/tests/support)
add_executable(inbody_simulator ${_analyseur}/inbody_simulator_main.cpp ${_analyseur}/inbody_simulator.cpp)
target_include_directories(inbody_simulator PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(inbody_simulator PRIVATE Threads::Threads valdrix::warnings)
