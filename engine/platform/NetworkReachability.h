#pragma once

namespace engine {

/// How the device can reach the internet, as far as it can tell.
enum class NetworkReachability {
    NotReachable,         ///< no network interface with an address is up
    ViaCarrierNetwork,    ///< only a mobile data interface is up
    ViaLocalAreaNetwork,  ///< a wired or wireless local network interface is up
};

}  // namespace engine
