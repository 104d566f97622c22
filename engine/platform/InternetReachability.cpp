/*
 * Answers how the device can reach the internet by scanning network interfaces, or the browser's
 * own state on the web, and ranking a local network over a carrier one over none. Reachability()
 * returns the override when one is set; otherwise it maps the JavaScript function's number to the
 * enum, or hands the list from getifaddrs to FromInterfaces().
 */
#include "engine/platform/InternetReachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#include <string_view>

namespace engine {

namespace {

std::optional<NetworkReachability>& Override() {
    static std::optional<NetworkReachability> value;
    return value;
}

bool IsCarrierInterface(std::string_view name) {
    for (std::string_view prefix : {"wwan", "rmnet", "ccmni", "ppp"}) {
        // substr() clamps to the name's length, so a name shorter than the prefix simply compares
        // unequal. "rmnet0" matches "rmnet"; "wlan0" matches nothing.
        if (name.substr(0, prefix.size()) == prefix) return true;
    }
    return false;
}

#ifdef __EMSCRIPTEN__
// A page has no interfaces to read: the browser's online state says whether a route may
// exist, and (where the browser tells) the connection's type whether it is mobile data.
// Under node the machine's own interfaces are read, as the desktop build reads them.
// 0: not reachable, 1: via a carrier network, 2: via a local network.
EM_JS(int, BrowserReachability, (), {
    if (typeof navigator !== 'undefined' && typeof navigator.onLine === 'boolean') {
        if (!navigator.onLine) return 0;
        const connection = navigator.connection;
        // A browser that does not tell the connection's type falls to 2, so an online page counts
        // as on a local network.
        return connection && connection.type === 'cellular' ? 1 : 2;
    }
    if (typeof process !== 'undefined' && process.versions && process.versions.node) {
        const interfaces = require('os').networkInterfaces();
        let carrier = false;
        for (const name of Object.keys(interfaces)) {
            // Node can give the family as a string or as a number, so both forms are accepted.
            const up = interfaces[name].some((a) => !a.internal && (a.family === 'IPv4' || a.family === 'IPv6' || a.family === 4 || a.family === 6));
            if (!up) continue;
            if (/^(wwan|rmnet|ccmni|ppp)/.test(name)) carrier = true; else return 2;
        }
        return carrier ? 1 : 0;
    }
    return 0;
});
#endif

}  // namespace

NetworkReachability InternetReachability::Reachability() {
    if (Override()) return *Override();
#ifdef __EMSCRIPTEN__
    switch (BrowserReachability()) {
        case 1: return NetworkReachability::ViaCarrierNetwork;
        case 2: return NetworkReachability::ViaLocalAreaNetwork;
        default: return NetworkReachability::NotReachable;
    }
#else
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) return NetworkReachability::NotReachable;
    const NetworkReachability result = FromInterfaces(interfaces);
    // The list can go now, since the result is a plain enum value that points at nothing in it.
    freeifaddrs(interfaces);
    return result;
#endif
}

void InternetReachability::SetOverride(std::optional<NetworkReachability> value) { Override() = value; }

NetworkReachability InternetReachability::FromInterfaces(const ifaddrs* interfaces) {
    bool carrier = false;
    for (const ifaddrs* i = interfaces; i != nullptr; i = i->ifa_next) {
        if ((i->ifa_flags & IFF_UP) == 0 || (i->ifa_flags & IFF_LOOPBACK) != 0) continue;
        // getifaddrs can list an interface without an address, so this test must come before
        // sa_family is read.
        if (i->ifa_addr == nullptr) continue;
        const int family = i->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        if (i->ifa_name != nullptr && IsCarrierInterface(i->ifa_name)) {
            // Only remembered, because a later entry may still be local: rmnet0 then wlan0, both
            // up with an address, gives ViaLocalAreaNetwork, and rmnet0 alone gives
            // ViaCarrierNetwork.
            carrier = true;
        } else {
            return NetworkReachability::ViaLocalAreaNetwork;
        }
    }
    return carrier ? NetworkReachability::ViaCarrierNetwork : NetworkReachability::NotReachable;
}

}  // namespace engine
