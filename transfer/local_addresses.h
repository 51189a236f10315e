#pragma once
#include <string>
#include <vector>

// The local IPv4 addresses: those of interfaces that are up and not loopback, or, when there are
// none, those of every interface that is up. Any failure gives an empty list.
std::vector<std::string> GetLocalAddresses();
