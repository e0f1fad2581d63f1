// olad through libola's streaming client (sending) and its full client
// (listing the universes for --find-lights). Built as the loadable module
// lumivexor-ola, which links libola and nothing of ours: ola_dlopen.cpp loads
// it when an OLA output or --find-lights first needs it, so the programs pay
// for libola (and its protobuf) only then.
#include <ola/DmxBuffer.h>
#include <ola/Logging.h>
#include <ola/client/ClientWrapper.h>
#include <ola/client/OlaClient.h>
#include <ola/client/StreamingClient.h>
#include <ola/io/SelectServer.h>

#include <memory>
#include <mutex>

#include "network/ola_link.h"

namespace lv::net {

namespace {

std::mutex clientLock;   // one caller at a time: the OLA worker, or --find-lights
// Never destroyed: the worker may be sending while the process exits.
std::unique_ptr<ola::client::StreamingClient>& client = *new std::unique_ptr<ola::client::StreamingClient>;
ola::DmxBuffer& buffer = *new ola::DmxBuffer;

void quietLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { ola::InitLogging(ola::OLA_LOG_NONE, ola::OLA_LOG_STDERR); });
}

bool connectOla(std::string* why) {
    quietLibrary();
    std::lock_guard<std::mutex> g(clientLock);
    ola::client::StreamingClient::Options options;
    options.auto_start = false;   // olad is the user's to start; we never spawn it
    auto c = std::make_unique<ola::client::StreamingClient>(options);
    if (!c->Setup()) {
        *why = olaStartHint;
        return false;
    }
    client = std::move(c);
    return true;
}

bool sendOla(unsigned universe, const uint8_t* slots, int count) {
    std::lock_guard<std::mutex> g(clientLock);
    if (!client) return false;
    buffer.Set(slots, static_cast<unsigned>(count));
    if (client->SendDmx(universe, buffer)) return true;
    client.reset();
    return false;
}

void disconnectOla() {
    std::lock_guard<std::mutex> g(clientLock);
    client.reset();
}

bool listOla(std::vector<OlaUniverse>* out, std::string* why) {
    quietLibrary();
    ola::client::OlaClientWrapper wrapper(false);
    if (!wrapper.Setup()) {
        *why = std::string("olad is not running: ") + olaStartHint;
        return false;
    }
    ola::io::SelectServer* server = wrapper.GetSelectServer();
    bool ok = false;
    std::string error;
    std::vector<OlaUniverse> universes;
    // The universes, then the devices whose output ports they drive: a
    // universe only fed by input ports lights nothing.
    struct Calls {
        bool* ok;
        std::string* error;
        std::vector<OlaUniverse>* universes;
        ola::io::SelectServer* server;
        void universeList(const ola::client::Result& r, const std::vector<ola::client::OlaUniverse>& list) {
            *ok = r.Success();
            if (!*ok) *error = r.Error();
            for (const auto& u : list) universes->push_back(OlaUniverse{u.Id(), u.Name(), {}});
            server->Terminate();
        }
        void deviceList(const ola::client::Result& r, const std::vector<ola::client::OlaDevice>& devices) {
            *ok = r.Success();
            if (!*ok) *error = r.Error();
            for (const auto& d : devices)
                for (const auto& port : d.OutputPorts()) {
                    if (!port.IsActive()) continue;
                    for (auto& u : *universes)
                        if (u.id == port.Universe()) u.devices.push_back(d.Name());
                }
            server->Terminate();
        }
    } calls{&ok, &error, &universes, server};
    auto run = [&] {
        server->RegisterSingleTimeout(3000, ola::NewSingleCallback(server, &ola::io::SelectServer::Terminate));
        server->Run();
    };
    wrapper.GetClient()->FetchUniverseList(ola::NewSingleCallback(&calls, &Calls::universeList));
    run();
    if (ok) {
        ok = false;
        wrapper.GetClient()->FetchDeviceInfo(ola::OLA_PLUGIN_ALL, ola::NewSingleCallback(&calls, &Calls::deviceList));
        run();
    }
    if (!ok) {
        *why = error.empty() ? "olad did not answer within 3 s" : "olad: " + error;
        return false;
    }
    for (auto& u : universes)
        if (!u.devices.empty()) out->push_back(std::move(u));
    return true;
}

}  // namespace

}  // namespace lv::net

// The module's one entry point (olaModuleEntry in ola_link.h).
extern "C" __attribute__((visibility("default"))) const lv::net::OlaBackend* lumivexor_ola_backend_v2() {
    static const lv::net::OlaBackend table{true, lv::net::connectOla, lv::net::sendOla, lv::net::disconnectOla,
                                           lv::net::listOla};
    return &table;
}
