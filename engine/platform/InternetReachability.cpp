/*
 * Classifies the device's network route from the interface list the system returns, unless an
 * override is set. Reachability fetches and frees the list, while FromInterfaces just reads it, so
 * a hand-built list works as well.
 */
#include "engine/platform/InternetReachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <string_view>

namespace engine {

namespace {

std::optional<NetworkReachability>& Override() {
    static std::optional<NetworkReachability> value;
    return value;
}

bool IsCarrierInterface(std::string_view name) {
    for (std::string_view prefix : {"wwan", "rmnet", "ccmni", "ppp"}) {
        if (name.substr(0, prefix.size()) == prefix) return true;
    }
    return false;
}

}  // namespace

NetworkReachability InternetReachability::Reachability() {
    if (Override()) return *Override();
    ifaddrs* interfaces = nullptr;
    // A failed query counts as no network, and there is no list to free.
    if (getifaddrs(&interfaces) != 0) return NetworkReachability::NotReachable;
    const NetworkReachability result = FromInterfaces(interfaces);
    freeifaddrs(interfaces);
    return result;
}

void InternetReachability::SetOverride(std::optional<NetworkReachability> value) { Override() = value; }

NetworkReachability InternetReachability::FromInterfaces(const ifaddrs* interfaces) {
    bool carrier = false;
    for (const ifaddrs* i = interfaces; i != nullptr; i = i->ifa_next) {
        if ((i->ifa_flags & IFF_UP) == 0 || (i->ifa_flags & IFF_LOOPBACK) != 0) continue;
        // An entry can come without an address, so this check must precede reading the family.
        if (i->ifa_addr == nullptr) continue;
        const int family = i->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        if (i->ifa_name != nullptr && IsCarrierInterface(i->ifa_name)) {
            carrier = true;
        } else {
            // One local interface settles the answer, whereas a carrier one must wait for the rest
            // of the list: rmnet0 followed by wlan0 gives ViaLocalAreaNetwork.
            return NetworkReachability::ViaLocalAreaNetwork;
        }
    }
    return carrier ? NetworkReachability::ViaCarrierNetwork : NetworkReachability::NotReachable;
}

}  // namespace engine
