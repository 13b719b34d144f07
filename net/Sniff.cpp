/*
 * Reads the TCP/IP settings of one network instance and the product's own settings from the
 * registry and publishes them as script variables. FindTcpKey picks the instance, and Step does
 * everything else in a single call. The broadcast address computed from the instance also serves
 * as the default map server address, so it has to be worked out before the product key is queried.
 */
#include "net/Sniff.h"

#include "config/IpAddress.h"
#include "config/RegistryKey.h"
#include "engine/VariableTable.h"

#include <optional>

namespace net {

using config::IpAddress;
using config::RegistryKey;
namespace reg = platform::registry;

const platform::gui::RuntimeClass Sniff::classSniff = {"Sniff", sizeof(Sniff), &engine::Process::classProcess,
                                                       &platform::gui::CreateByName<Sniff>};

namespace {

const platform::gui::ClassRegistration registration(Sniff::classSniff);

constexpr char kNetTransPath[] = "\\System\\CurrentControlSet\\Services\\Class\\NetTrans";
constexpr char kProductPath[] = "\\Software\\Tavrin\\Mavrex\\MVXIP";
constexpr reg::DWORD kKeyNameBuffer = 260;

// The TCP/IP instance to use: the first with a configured address, else the last whose
// address is 0.0.0.0 (assigned by the network). Sets TCPKEY when one is found.
std::optional<RegistryKey> FindTcpKey() {
    RegistryKey netTrans(reg::HKEY_LOCAL_MACHINE, kNetTransPath);
    std::optional<RegistryKey> found;
    std::string tcpKey;
    for (reg::DWORD index = 0;; ++index) {
        char name[kKeyNameBuffer];
        // Set again on each pass, because EnumKey replaces the buffer size with the length of the
        // name.
        reg::DWORD length = kKeyNameBuffer;
        if (netTrans.EnumKey(index, name, &length) != 0) break;
        RegistryKey instance(netTrans);
        instance.ChangePath(std::nullopt, std::string_view(name, length));
        std::string address;
        if (instance.QueryString("IPAddress", address) != 0) continue;
        found.emplace(instance);
        tcpKey = std::string(kNetTransPath) + "\\" + std::string(name, length);
        if (address != "0.0.0.0") break;
    }
    if (found) engine::Variables().SetVar("TCPKEY", tcpKey);
    return found;
}

}  // namespace

int Sniff::Step() {
    // With no instance found, these defaults make the broadcast address 255.255.255.255.
    IpAddress address = {255, 255, 255, 255};
    IpAddress mask = {0, 0, 0, 0};
    if (std::optional<RegistryKey> tcp = FindTcpKey()) {
        std::string text;
        if (tcp->QueryString("IPAddress", text) != 0) text.clear();
        engine::Variables().SetVar("LOCALIP", text);
        address = config::ParseIpAddress(text);
        if (tcp->QueryString("IPMask", text) == 0) {
            engine::Variables().SetVar("NETMASK", text);
            mask = config::ParseIpAddress(text);
        }
        if (tcp->QueryString("DefaultGateway", text) == 0) engine::Variables().SetVar("IPGATEWAY", text);
    }
    IpAddress broadcast;
    for (std::size_t i = 0; i < broadcast.size(); ++i)
        broadcast[i] = static_cast<std::uint8_t>(address[i] | static_cast<std::uint8_t>(~mask[i]));
    engine::Variables().SetVar("IPBROADCAST", config::DottedAddress(broadcast));

    RegistryKey product(reg::HKEY_LOCAL_MACHINE, kProductPath);
    // The address is kept with its first byte as the number's low byte.
    std::uint32_t server = 0;
    for (int i = 3; i >= 0; --i) server = server << 8 | broadcast[static_cast<std::size_t>(i)];
    product.QueryNumber("MapServerAddress", server);
    const IpAddress serverAddress = {static_cast<std::uint8_t>(server), static_cast<std::uint8_t>(server >> 8),
                                     static_cast<std::uint8_t>(server >> 16), static_cast<std::uint8_t>(server >> 24)};
    engine::Variables().SetVar("MAPSVRIP", config::DottedAddress(serverAddress));

    std::uint32_t requests = 1;
    product.QueryNumber("NewMapRequest", requests);
    engine::Variables().SetVar("NEWMAPREQUEST", std::to_string(requests));
    // The variable still holds the value published as NEWMAPREQUEST, so that value, not 1, is the
    // default here.
    product.QueryNumber("GroupMapRequest", requests);
    engine::Variables().SetVar("GRPMAPREQUEST", std::to_string(requests));

    // The process's one step is done; it releases itself, which clears currentProcess.
    delete this;
    // The object is gone by now, so nothing after the delete may touch a member.
    return 1;
}

}  // namespace net
