// The connection to one rotator: Hamlib in the native build (Hamlib.cpp),
// nothing in the browser build (NoHamlib.cpp). Called on the worker thread only.
#pragma once

#include <string>

#include "rotator/Rotator.h"

namespace rotator {

struct Connection;

bool backendAvailable();
// Null with `error` set when the rotator cannot be opened.
Connection* backendOpen(const Request& request, int timeoutMs, Capabilities& capabilities, std::string& error);
// Each: true, or false with reply.notice set, and reply.lost when the
// connection failed or the rotator did not answer in time. backendGet puts
// the position read into reply.position.
bool backendSet(Connection* connection, Position position, Reply& reply);
bool backendGet(Connection* connection, Reply& reply);
bool backendStop(Connection* connection, Reply& reply);
bool backendPark(Connection* connection, Reply& reply);
void backendClose(Connection* connection);

}  // namespace rotator
