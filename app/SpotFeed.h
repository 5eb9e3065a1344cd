// The spot sources of a run: a file or standard input of cluster lines
// (--spots), an ADIF log (--adif), a DX cluster (--cluster with --call, or
// the settings file's cluster = and call =) and PSK Reporter over MQTT
// (--pskreporter, nothing needed), each read on a thread of its
// own and posted to the program's spot mailbox, which the key loop empties
// (as the sky's sources are, app/SkyFeed.h).
//
// Without a source nothing of this runs. A script run reads its file and
// log before the first script command, so that its screens are the same
// every time; a cluster is read in the background in every run.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/CommandLine.h"
#include "kernel/Program.h"
#include "kernel/SpotBoard.h"
#include "spotnet/Cluster.h"
#include "spotnet/Mqtt.h"
#include "spaceweather/Settings.h"

namespace app {

struct SpotSources {
    std::string spotFile;  // cluster lines: a file, or "-" for standard input
    std::string adifFile;  // an ADIF log (.adi or .adx)
    std::string cluster;   // HOST:PORT
    std::string call;      // the call the cluster is logged into with
    bool pskReporter = false;  // PSK Reporter's reports over MQTT
    std::string pskBroker = spotnet::pskReporterBroker;  // HOST:PORT of its broker
    // PSK Reporter's reports of this square only (its sender's or receiver's;
    // `quorvane spots --from`); a window follows the user's location instead.
    std::string square;
    spotnet::ClusterLimits limits;

    bool any() const { return !spotFile.empty() || !adifFile.empty() || !cluster.empty() || pskReporter; }
};

// The spot sources of a run: the command line's; with `settings` (a
// window's) also the settings file's spots, adif, cluster, call and
// pskreporter where the command line names none of its own.
SpotSources spotSourcesOf(const Options& options, const spaceweather::SkySettings* settings);

// Checks what the sources need (a cluster a call and an address of the
// form HOST:PORT); false with `error` set, one line.
bool checkSpotSources(const SpotSources& sources, std::string& error);

// The names the status line gives the sources, in the order of their
// reports' `source` index: "file", "adif", "cluster", "psk".
std::vector<std::string> spotSourceNames(const SpotSources& sources);

struct SpotFeed {
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable wake;  // ends a back-off's wait when stopped
    std::vector<std::thread> workers;
    ~SpotFeed();
};

// Starts the sources posting to `mailbox`; `wait`: the file and the log are
// read before it returns (the cluster always runs in the background). With
// `interest`, PSK Reporter follows its square (from the key loop's first
// word on, the topics changed when it changes) instead of sources.square.
std::unique_ptr<SpotFeed> startSpotSources(const SpotSources& sources, const std::shared_ptr<kernel::SpotMailbox>& mailbox,
                                           bool wait, const std::shared_ptr<kernel::SpotInterest>& interest = nullptr);

// Sets the program's board up for the sources and starts them.
std::unique_ptr<SpotFeed> startSpots(kernel::Program& program, const SpotSources& sources, bool wait);

// Takes the reports that have arrived: each spot classified (with the
// K-index of the moment, rounded) into the board, the status again when
// its text has changed; tells the sources the user's square.
void takeSpotReports(kernel::Program& program);

}  // namespace app
