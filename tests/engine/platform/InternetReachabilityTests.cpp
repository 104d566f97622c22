/*
 * Checks how a list of network interfaces is turned into one reachability value, and how a forced
 * value takes the place of the machine's own. FakeInterfaces builds linked lists in the form
 * getifaddrs uses, so the classification can be tried on machines with any network. The override
 * test reads the real interfaces first and compares against them once the override is cleared. The
 * override is shared by the whole process, so that last step also leaves it unset for other tests.
 */
#include "engine/platform/InternetReachability.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace engine {
namespace {

/// A hand-built interface list, as getifaddrs would return it.
class FakeInterfaces {
public:
    // The four vectors run in parallel, one element each per call. A negative family means an
    // interface without an address; its stored family is then meaningless, but List gives a null
    // pointer instead.
    void Add(const char* name, unsigned flags, int family) {
        _names.emplace_back(name);
        _addresses.emplace_back();
        std::memset(&_addresses.back(), 0, sizeof(sockaddr_storage));
        _addresses.back().ss_family = static_cast<sa_family_t>(family);
        _entries.push_back(ifaddrs{});
        _entries.back().ifa_flags = flags;
        _withAddress.push_back(family >= 0);
    }
    // The pointers are set here and not in Add, because a growing vector moves its elements. Call
    // it after the last Add; the list belongs to this object and ends with a null link, and an
    // empty one is a null pointer.
    const ifaddrs* List() {
        for (std::size_t i = 0; i < _entries.size(); ++i) {
            _entries[i].ifa_name = _names[i].data();
            _entries[i].ifa_addr = _withAddress[i] ? reinterpret_cast<sockaddr*>(&_addresses[i]) : nullptr;
            _entries[i].ifa_next = i + 1 < _entries.size() ? &_entries[i + 1] : nullptr;
        }
        return _entries.empty() ? nullptr : _entries.data();
    }

private:
    std::vector<std::string> _names;
    std::vector<sockaddr_storage> _addresses;
    std::vector<ifaddrs> _entries;
    std::vector<bool> _withAddress;
};

// Must stay negative, as Add tells a missing address by the sign.
constexpr int kNoAddress = -1;

TEST(InternetReachability, ClassifiesInterfaces) {
    struct Interface {
        const char* name;
        unsigned flags;
        int family;
    };
    struct Case {
        const char* what;
        std::vector<Interface> interfaces;
        NetworkReachability expected;
    };
    const unsigned up = IFF_UP | IFF_RUNNING;
    const std::vector<Case> cases = {
        {"no interfaces", {}, NetworkReachability::NotReachable},
        {"loopback only", {{"lo", up | IFF_LOOPBACK, AF_INET}, {"lo", up | IFF_LOOPBACK, AF_INET6}},
         NetworkReachability::NotReachable},
        {"ethernet down", {{"eth0", 0, AF_INET}}, NetworkReachability::NotReachable},
        {"ethernet up without an IP address", {{"eth0", up, AF_PACKET}, {"eth0", up, kNoAddress}},
         NetworkReachability::NotReachable},
        {"ethernet up with IPv4", {{"lo", up | IFF_LOOPBACK, AF_INET}, {"eth0", up, AF_INET}},
         NetworkReachability::ViaLocalAreaNetwork},
        {"wireless up with IPv6 only", {{"wlan0", up, AF_INET6}}, NetworkReachability::ViaLocalAreaNetwork},
        {"mobile data only", {{"wwan0", up, AF_INET}}, NetworkReachability::ViaCarrierNetwork},
        {"mobile data and wireless", {{"rmnet0", up, AF_INET}, {"wlan0", up, AF_INET}},
         NetworkReachability::ViaLocalAreaNetwork},
        {"mobile data down", {{"wwan0", 0, AF_INET}}, NetworkReachability::NotReachable},
    };
    for (const Case& c : cases) {
        // A fresh list for each case. In the case with both kinds, mobile data comes first and the
        // local network still wins, so the order of entries does not decide.
        FakeInterfaces fake;
        for (const Interface& i : c.interfaces) fake.Add(i.name, i.flags, i.family);
        EXPECT_EQ(InternetReachability::FromInterfaces(fake.List()), c.expected) << c.what;
    }
}

TEST(InternetReachability, OverrideWinsUntilCleared) {
    ifaddrs* real = nullptr;
    ASSERT_EQ(getifaddrs(&real), 0);
    const NetworkReachability fromMachine = InternetReachability::FromInterfaces(real);
    freeifaddrs(real);

    for (NetworkReachability forced : {NetworkReachability::NotReachable, NetworkReachability::ViaCarrierNetwork,
                                       NetworkReachability::ViaLocalAreaNetwork}) {
        InternetReachability::SetOverride(forced);
        EXPECT_EQ(InternetReachability::Reachability(), forced);
    }
    InternetReachability::SetOverride(std::nullopt);
    // Holds only if the machine's network has not changed since the list was read above.
    EXPECT_EQ(InternetReachability::Reachability(), fromMachine);
}

}  // namespace
}  // namespace engine
