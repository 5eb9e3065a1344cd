// The browser build: no Hamlib, no rotator.
#include "rotator/Backend.h"

namespace rotator {

// False makes Rotator's open fail at once and its startOpen refuse, so no worker thread is
// started.
bool backendAvailable() { return false; }
// Open still calls this, only to take the notice it sets; no connection is ever made.
Connection* backendOpen(const Request&, int, Capabilities&, std::string& error) {
    error = "this build has no rotator support";
    return nullptr;
}
bool backendSet(Connection*, Position, Reply&) { return false; }
bool backendGet(Connection*, Reply&) { return false; }
bool backendStop(Connection*, Reply&) { return false; }
bool backendPark(Connection*, Reply&) { return false; }
void backendClose(Connection*) {}

}  // namespace rotator
