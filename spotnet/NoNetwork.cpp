// The browser build: no sockets, so no cluster or broker is ever reached
// (PSK Reporter's messages are still read, spotnet/PskReport.cpp: the page
// takes them from its own WebSocket).
#include "spotnet/Cluster.h"

namespace spotnet {

SessionEnd runClusterSession(const ClusterAddress&, const std::string&, const ClusterLimits&, const std::atomic<bool>&,
                             const SessionEvents& events) {
    if (events.state) events.state("no network");
    return SessionEnd::CouldNotConnect;
}

}  // namespace spotnet

#include "spotnet/Mqtt.h"

namespace spotnet {

SessionEnd runMqttSession(const ClusterAddress&, const std::vector<std::string>&, const ClusterLimits&, const std::atomic<bool>&,
                          const MqttEvents& events) {
    if (events.state) events.state("no network");
    return SessionEnd::CouldNotConnect;
}

}  // namespace spotnet
