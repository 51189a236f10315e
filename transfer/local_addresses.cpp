/*
 * Walks the getifaddrs list once, filling two lists so that the loopback fallback needs no second
 * pass.
 */
#include "transfer/local_addresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

std::vector<std::string> GetLocalAddresses() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return {};
    std::vector<std::string> outside, all;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // An entry may carry no address, so the null test must come before sa_family is read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        auto* in = reinterpret_cast<sockaddr_in*>(i->ifa_addr);
        if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text))
            continue;
        all.emplace_back(text);
        if (!(i->ifa_flags & IFF_LOOPBACK))
            outside.emplace_back(text);
    }
    // The texts are copies, so the list can go.
    freeifaddrs(list);
    return outside.empty() ? all : outside;
}
