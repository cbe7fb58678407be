#pragma once

#include <mutex>
#include <string>

namespace httplib
{
class Server;
}

// The content server's update feed, appcast and installers. A test sets
// what they offer through POST /__test/updates; until then they offer the
// client's own version, so nothing happens. Installers are shell scripts
// that record that they ran, and with which arguments, in
// "$HOME/kestrelhub-installer-runs.log"; they are signed with the private key
// named by KESTRELHUB_DEVSERVICE_SIGNING_KEY (a PEM file) when it is set.
class UpdateRoutes
{
public:
    UpdateRoutes();
    void install(httplib::Server &server);

    struct Offer {
        std::string version = "1.13";
        std::string openUrl;
        std::string feed = "normal";      // normal, redirect, huge
        std::string appcast = "normal";   // normal, redirect, other-platform, broken, empty, deep, huge
        std::string installer = "normal"; // normal, truncated, stalled, oversized, not-runnable
        std::string signature = "good";   // good, bad, missing, bytes-only, other-version
        std::string notes = "Faster start\\nFewer crashes";
    };

private:
    Offer offer() const;
    std::string installerScript(const std::string &version) const;
    std::string signatureOf(const std::string &message) const;
    std::string installerSignature(const Offer &offer, const std::string &installer) const;

    mutable std::mutex m_mutex;
    Offer m_offer;
    std::string m_signingKeyPem;
};
