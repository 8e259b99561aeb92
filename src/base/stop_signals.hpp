#pragma once
// SIGTERM and SIGINT for the window programs. The database client installs handlers of its own
// for them when it connects, which drop the connection and leave the program running; blocked
// instead, in the calling thread and every thread started after it (the client's too), they are
// read from a descriptor that the window's event loop watches.

namespace valdrix {

// Call before any thread starts. The descriptor becomes readable when a stop is asked; -1 when
// the system refuses (the signals then keep their usual effect).
int BloquerSignauxArret();

// Empties the descriptor once the stop is taken into account.
void ViderSignauxArret(int descripteur);

}  // namespace valdrix
