// The browser build: no sockets, so no cluster or broker is ever reached.
#include "spotnet/Cluster.h"

namespace spotnet {

SessionEnd runClusterSession(const ClusterAddress&, const std::string&, const ClusterLimits&, const std::atomic<bool>&,
                             const SessionEvents& events) {
    if (events.state) events.state("no network");
    return SessionEnd::CouldNotConnect;
}

}  // namespace spotnet

#include "spotnet/Mqtt.h"
#include "spotnet/PskReport.h"

namespace spotnet {

std::vector<std::string> pskReporterTopics(std::string_view) { return {}; }

std::optional<spots::Spot> readPskReport(std::string_view, bool) { return std::nullopt; }

SessionEnd runMqttSession(const ClusterAddress&, const std::vector<std::string>&, const ClusterLimits&, const std::atomic<bool>&,
                          const MqttEvents& events) {
    if (events.state) events.state("no network");
    return SessionEnd::CouldNotConnect;
}

}  // namespace spotnet
