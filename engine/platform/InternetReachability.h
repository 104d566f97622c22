#pragma once

#include <optional>

#include "engine/platform/NetworkReachability.h"

struct ifaddrs;

namespace engine {

/// The device's internet reachability, read from its network interfaces: an interface
/// that is up, is not the loopback and has an IPv4 or IPv6 address counts. Mobile data
/// interfaces (names beginning "wwan", "rmnet", "ccmni" or "ppp") give ViaCarrierNetwork
/// when nothing else is up; any other gives ViaLocalAreaNetwork. Like a phone's own
/// reachability flag this says a route may exist, not that a server answers.
class InternetReachability {
public:
    /// The reachability now (the override when one is set).
    static NetworkReachability Reachability();
    /// Makes Reachability() answer `value` until cleared with std::nullopt. For tests.
    static void SetOverride(std::optional<NetworkReachability> value);
    /// The reachability a list of interfaces (as getifaddrs returns it) gives.
    static NetworkReachability FromInterfaces(const ifaddrs* interfaces);
};

}  // namespace engine
