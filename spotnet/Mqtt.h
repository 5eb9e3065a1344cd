// PSK Reporter's reception reports over MQTT: one connection to a broker at
// a time, subscribed to the topics asked for, each message handed on as it
// comes. libmosquitto in Mqtt.cpp; the browser build compiles
// NoNetwork.cpp, which connects nowhere (chosen in CMake).
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "spotnet/Cluster.h"

namespace spotnet {

// PSK Reporter's public broker (no login).
inline constexpr const char* pskReporterBroker = "mqtt.pskreporter.info:1883";

// The topics of the bands the program follows (6m, 4m, 2m, 1.25m, 70cm and
// 23cm, as PSK Reporter names them). A topic is
//   pskr/filter/v2/BAND/MODE/SENDER/RECEIVER/SENDER_SQUARE/RECEIVER_SQUARE/...
// (the squares of 4 characters). Without `square`: every report of the
// bands, pskr/filter/v2/BAND/#. With one (the user's, of 4 or 6
// characters in either case; its first 4 count): only the reports whose
// sender or receiver is in it, two topics a band:
//   pskr/filter/v2/BAND/+/+/+/SQUARE/#  and  pskr/filter/v2/BAND/+/+/+/+/SQUARE/#
// A square that is not one is taken as none.
std::vector<std::string> pskReporterTopics(std::string_view square = {});

struct MqttEvents {
    // Each message's payload; `tooLong` when it was over the bound (its
    // payload then empty).
    std::function<void(std::string_view payload, bool tooLong)> message;
    std::function<void(const std::string& state)> state;  // "connecting", "ok"
    // Asked at every pass of the session's loop (200 ms) once it is up:
    // topics to follow instead of the present ones (the old are left), or
    // nothing. Unset: the topics stay.
    std::function<std::optional<std::vector<std::string>>()> newTopics;
};

// One connection: connect (within limits.connectSeconds, the broker's
// acknowledgement included), subscribe, hand on the messages until the
// broker drops the connection or `stop` is set (looked at every 200 ms).
// Ends as the cluster's session does (NoLogin is not used). A report that
// two of the topics carry (sender and receiver both in the user's square)
// comes once: the client speaks MQTT 3.1.1, whose broker sends a message
// once to a client, however many of its subscriptions match.
SessionEnd runMqttSession(const ClusterAddress& broker, const std::vector<std::string>& topics, const ClusterLimits& limits,
                          const std::atomic<bool>& stop, const MqttEvents& events);

}  // namespace spotnet
