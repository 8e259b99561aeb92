# The card on pcscd's virtual reader, as a library for the card kiosks' tests and as the program
# `vpcd-card` that presents a card to the kiosks of the demo. It needs nothing of the kiosks: a
# socket and a thread.
set(_carte ${PROJECT_SOURCE_DIR}/tests/support)
add_library(valdrix_vpcd_card STATIC ${_carte}/vpcd_card.cpp)
target_include_directories(valdrix_vpcd_card PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(valdrix_vpcd_card PUBLIC Threads::Threads PRIVATE valdrix::warnings)
add_executable(vpcd-card ${_carte}/vpcd_card_main.cpp)
target_link_libraries(vpcd-card PRIVATE valdrix_vpcd_card valdrix::warnings)
