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
// Each: true, or false with `error` set.
bool backendSet(Connection* connection, Position position, std::string& error);
bool backendGet(Connection* connection, Position& position, std::string& error);
bool backendStop(Connection* connection, std::string& error);
bool backendPark(Connection* connection, std::string& error);
void backendClose(Connection* connection);

}  // namespace rotator
