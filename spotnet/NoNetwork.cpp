// The browser build: no sockets, so no cluster is ever reached.
#include "spotnet/Cluster.h"

namespace spotnet {

SessionEnd runClusterSession(const ClusterAddress&, const std::string&, const ClusterLimits&, const std::atomic<bool>&,
                             const SessionEvents& events) {
    if (events.state) events.state("no network");
    return SessionEnd::CouldNotConnect;
}

}  // namespace spotnet
