// Arbitrary text as the fields of a DCC SEND offer (file, address, port, size, then the sender's
// nick): an accepted offer has fields in range, a name that cannot leave the download folder, and
// reads back the same after the client writes it as an offer of its own.
#include "dcc_fields.h"
#include "transfer/dcc_format.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> fields =
        BlankFields(std::string(reinterpret_cast<const char*>(data), size));
    const auto offer = CheckOffer(fields);
    if (!offer)
        return 0;
    if (fields.size() != 5 || offer->File != fields[0] || offer->Nick != fields[4] || offer->File.empty())
        std::abort();
    if (offer->Address < -2147483648LL || offer->Address > 4294967295LL || offer->Port < 1 ||
        offer->Port > 65535 || offer->Size < 0 || offer->Size > 4294967295LL)
        std::abort();

    // Both readings of the address name the same IPv4 address.
    const std::string dotted = NumberToAddress(offer->Address);
    if (AddressToNumber(dotted) != std::to_string(static_cast<uint32_t>(offer->Address)))
        std::abort();

    const std::string saved = ReceivedFileName(offer->File);
    if (saved.find_first_of("/\\:") != std::string::npos || saved == "." || saved == "..")
        std::abort();
    if (SanitizeOfferedName(offer->File).size() != offer->File.size())
        std::abort();

    if (offer->File.find('\x01') == std::string::npos) {
        std::vector<std::string> again = BlankFields(
            DccArgument(OfferLine(offer->Nick, offer->File, fields[1], fields[2], offer->Size), "SEND"));
        again.push_back(offer->Nick);
        const auto back = CheckOffer(again);
        if (!back || back->File != offer->File || back->Address != offer->Address ||
            back->Port != offer->Port || back->Size != offer->Size)
            std::abort();
    }
    return 0;
}
