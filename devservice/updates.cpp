/*
 * Serves the update feed, the appcast and the installer downloads, all shaped by one Offer that
 * tests replace through POST /__test/updates. Each request takes a copy of the current offer under
 * m_mutex, so a reconfiguration never shows up half-way through one answer. The offer's string
 * fields pick either the normal answer or a failure such as a redirect, an endless body, malformed
 * XML, a wrong signature, or a stalled or truncated download. Installer signatures use a private
 * key read once from the file named by an environment variable; without a usable key every
 * signature is empty.
 */
#include "updates.h"

#include "update/installermessage.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

namespace
{

namespace Paths
{
constexpr char Feed[] = "/content/windows/updates.json";
constexpr char MovedFeed[] = "/content/windows/moved/updates.json";
constexpr char Appcast[] = "/content/windows/570.xml";
constexpr char MovedAppcast[] = "/content/windows/moved/570.xml";
// Only names made of letters, digits, dots, underscores and hyphens match; the same route serves a
// name with the ".sig" suffix as its signature.
constexpr char Installer[] = R"(/content/windows/installers/([A-Za-z0-9._-]+))";
constexpr char InstallerPrefix[] = "/content/windows/installers/";
constexpr char Configure[] = "/__test/updates";
} // namespace Paths

// Names a file holding a PEM private key; it is read only in the constructor, so changing the
// variable later has no effect.
constexpr char SigningKeyVariable[] = "KESTRELHUB_DEVSERVICE_SIGNING_KEY";
constexpr char SignatureSuffix[] = ".sig";

std::string origin(const httplib::Request &request)
{
    // Always the loopback address with the port the request arrived on, whatever Host header the
    // client sent.
    return "http://127.0.0.1:" + std::to_string(request.local_port);
}

std::string field(const QJsonObject &object, const char *name, const std::string &fallback)
{
    const QJsonValue value = object.value(QString::fromUtf8(name));
    // A missing or non-string value keeps the fallback, so {"version": 2} leaves the version at
    // its default.
    return value.isString() ? value.toString().toStdString() : fallback;
}

bool endsWith(const std::string &text, const std::string &suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Escapes the characters that matter in element text and in double-quoted attributes; every other
// byte is copied as it is.
std::string xmlEscape(const std::string &text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string appcastXml(const std::string &base, const UpdateRoutes::Offer &offer)
{
    // Only the "other-platform" mode names another platform in the enclosure; every other mode
    // names Linux.
    const std::string platform = offer.appcast == "other-platform" ? "Q_OS_WIN32" : "Q_OS_LINUX";
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\""
                      " xmlns:kh=\"https://kestrelhub.example/xml-namespaces/appcast\">\n"
                      "<channel>\n<title>Kestrelhub</title>\n";
    // "empty" still gives a well-formed channel, just one without any item.
    if (offer.appcast != "empty") {
        xml += "<item>\n<title>Kestrelhub " + xmlEscape(offer.version) + "</title>\n";
        xml += "<link>" + base + "/content/windows/en/changelog.html</link>\n";
        xml += "<releaseNotes>" + xmlEscape(offer.notes) + "</releaseNotes>\n";
        xml += "<pubDate>Sat, 12 Dec 2026 08:00:00 +0000</pubDate>\n";
        // The installer URL uses the escaped version, so version "2.0" gives a link ending in
        // "2.0.run" under the installers path.
        xml += "<enclosure url=\"" + base + Paths::InstallerPrefix + "kestrelhub" + xmlEscape(offer.version) +
               ".run\" kh:version=\"" + xmlEscape(offer.version) + "\" kh:platform=\"" + platform +
               "\" length=\"1024\" type=\"application/octet-stream\"/>\n</item>\n";
    }
    xml += "</channel>\n</rss>\n";
    if (offer.appcast == "broken")
        xml.replace(xml.find("</title>"), 8, "</titel>");
    if (offer.appcast == "deep") {
        // Nested far deeper than any reader should recurse, and never closed.
        xml = "<?xml version=\"1.0\"?>\n<rss>";
        // 100000 open elements, roughly 300 KB, replace the whole document built above.
        for (int i = 0; i < 100000; ++i)
            xml += "<a>";
    }
    return xml;
}

} // namespace

// With the variable unset or the file unreadable the key stays empty, and signatureOf then returns
// an empty string.
UpdateRoutes::UpdateRoutes()
{
    if (const char *path = std::getenv(SigningKeyVariable)) {
        std::ifstream file(path);
        m_signingKeyPem.assign(std::istreambuf_iterator<char>(file), {});
    }
}

// Returns a copy, so callers keep working on one consistent offer while a test may replace
// m_offer.
UpdateRoutes::Offer UpdateRoutes::offer() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_offer;
}

std::string UpdateRoutes::installerSignature(const Offer &offer, const std::string &installer) const
{
    if (offer.signature == "bytes-only")
        return signatureOf(installer); // as builds before the version was signed too
    // A bad signature signs other bytes than the ones served; another
    // version's is a genuine older installer offered as this one.
    const std::string bytes = offer.signature == "bad" ? installer + "tampered" : installer;
    // Every mode other than bytes-only signs a message built from a version and the SHA-256 of the
    // bytes; only these two modes change the inputs.
    const std::string version = offer.signature == "other-version" ? "1.12" : offer.version;
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256);
    return signatureOf(installerSignedMessage(QString::fromStdString(version), digest).toStdString());
}

std::string UpdateRoutes::installerScript(const std::string &version) const
{
    return "#!/bin/sh\n"
           "# Kestrelhub stand-in installer " +
           version +
           "\n"
           "{ echo started; for argument in \"$@\"; do echo \"argument $argument\"; done; }"
           " >> \"$HOME/kestrelhub-installer-runs.log\"\n";
}

// Parses the PEM on every call; an empty or unreadable key, or any signing failure, gives an empty
// string rather than an error.
std::string UpdateRoutes::signatureOf(const std::string &message) const
{
    if (m_signingKeyPem.empty())
        return {};
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(m_signingKeyPem.data(), int(m_signingKeyPem.size())),
                                                  &BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // No digest is named, and EVP_DigestSign then signs the whole message in one step.
    if (!key || !context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return {};
    std::string signature(64, '\0');
    std::size_t length = signature.size();
    // length goes in as the buffer size and comes back as the number of bytes written; a signature
    // longer than the buffer makes the call fail.
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(&signature[0]), &length,
                       reinterpret_cast<const unsigned char *>(message.data()), message.size()) != 1)
        return {};
    signature.resize(length);
    return signature;
}

void UpdateRoutes::install(httplib::Server &server)
{
    using httplib::Request;
    using httplib::Response;

    // Invalid JSON is read as an empty object, which sets every field back to the defaults.
    server.Post(Paths::Configure, [this](const Request &request, Response &response) {
        const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
        std::lock_guard<std::mutex> lock(m_mutex);
        // Each request starts from a default Offer, so a field left out of the body reverts to its
        // default instead of keeping the value set by an earlier request.
        Offer offer;
        offer.version = field(body, "version", offer.version);
        offer.openUrl = field(body, "openUrl", offer.openUrl);
        offer.feed = field(body, "feed", offer.feed);
        offer.appcast = field(body, "appcast", offer.appcast);
        offer.installer = field(body, "installer", offer.installer);
        offer.signature = field(body, "signature", offer.signature);
        offer.notes = field(body, "notes", offer.notes);
        m_offer = offer;
        response.set_content("{}", "application/json");
    });

    const auto feed = [this](const Request &request, Response &response) {
        const Offer current = offer();
        // Redirects only from the original path, so the moved path serves the feed normally and no
        // redirect loop arises.
        if (current.feed == "redirect" && request.path == Paths::Feed)
            return response.set_redirect(Paths::MovedFeed);
        if (current.feed == "huge") {
            // Never ends on its own: the client has to stop reading.
            response.set_chunked_content_provider("application/json", [](std::size_t, httplib::DataSink &sink) {
                // Each call writes another 64 KiB of spaces and never calls done, so the body only
                // ends when the client or the server drops the connection.
                static const std::string filler(64 * 1024, ' ');
                return sink.write(filler.data(), filler.size());
            });
            return;
        }
        const std::string base = origin(request);
        // The same platform object is published for both platform keys, so a client gets identical
        // data on either platform.
        QJsonObject platform{
            {QStringLiteral("latest-version"), QString::fromStdString(current.version)},
            {QStringLiteral("download-url"),
             QString::fromStdString(base + Paths::InstallerPrefix + "kestrelhub" + current.version + ".run")},
            {QStringLiteral("open-url"), QString::fromStdString(current.openUrl)},
            {QStringLiteral("changelog"), QString::fromStdString(base + "/content/windows/en/changelog.html")},
        };
        const QJsonObject document{{QStringLiteral("updates"), QJsonObject{{QStringLiteral("windows"), platform},
                                                                           {QStringLiteral("linux"), platform}}}};
        response.set_header("Cache-Control", "no-store");
        response.set_content(QJsonDocument(document).toJson().toStdString(), "application/json");
    };
    server.Get(Paths::Feed, feed);
    server.Get(Paths::MovedFeed, feed);

    const auto appcast = [this](const Request &request, Response &response) {
        const Offer current = offer();
        if (current.appcast == "redirect" && request.path == Paths::Appcast)
            return response.set_redirect(Paths::MovedAppcast);
        if (current.appcast == "huge") {
            response.set_chunked_content_provider("application/xml", [](std::size_t offset, httplib::DataSink &sink) {
                static const std::string filler = "<rss><channel>" + std::string(64 * 1024, ' ');
                // offset is the number of bytes already sent: the first piece opens the rss and
                // channel elements, and every later piece skips those 14 characters and sends only
                // spaces.
                return sink.write(filler.data() + (offset ? 14 : 0), filler.size() - (offset ? 14 : 0));
            });
            return;
        }
        response.set_header("Cache-Control", "no-store");
        response.set_content(appcastXml(origin(request), current), "application/xml");
    };
    server.Get(Paths::Appcast, appcast);
    server.Get(Paths::MovedAppcast, appcast);

    server.Get(Paths::Installer, [this](const Request &request, Response &response) {
        const Offer current = offer();
        // Apart from the ".sig" suffix the requested name is not used; every installer name gets
        // the script built for the current offer.
        std::string name = request.matches[1].str();
        const bool wantsSignature = endsWith(name, SignatureSuffix);
        if (wantsSignature)
            name.resize(name.size() - std::strlen(SignatureSuffix));
        // Signed, but no program: nothing can run it.
        const std::string script = current.installer == "not-runnable" ? "Kestrelhub stand-in installer notes\n"
                                                                       : installerScript(current.version);
        if (wantsSignature) {
            // "missing" hides only the signature; the installer itself is still served below.
            if (current.signature == "missing") {
                response.status = 404;
                return;
            }
            response.set_content(installerSignature(current, script), "application/octet-stream");
            return;
        }
        if (current.installer == "oversized") {
            // Announces more than any installer may be and keeps sending.
            constexpr std::size_t announced = std::size_t(2) * 1024 * 1024 * 1024;
            response.set_content_provider(announced, "application/octet-stream",
                                          [](std::size_t, std::size_t length, httplib::DataSink &sink) {
                                              static const std::string filler(64 * 1024, '#');
                                              // httplib keeps asking until the announced 2 GiB are
                                              // sent, and each call writes at most 64 KiB.
                                              return sink.write(filler.data(), std::min(length, filler.size()));
                                          });
            return;
        }
        if (current.installer == "stalled") {
            // Sends half, then nothing more while the connection stays open
            // (until the client gives up or the service stops).
            response.set_content_provider(script.size(), "application/octet-stream",
                                          [script](std::size_t offset, std::size_t, httplib::DataSink &sink) {
                                              // The first call sends half the script; later calls
                                              // arrive at that offset and only wait 50 ms at a
                                              // time while the client keeps the connection open.
                                              if (offset == 0)
                                                  return sink.write(script.data(), script.size() / 2);
                                              if (!sink.is_writable())
                                                  return false;
                                              std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                              return true;
                                          });
            return;
        }
        if (current.installer == "truncated") {
            // Announces the whole script but breaks off half way.
            response.set_content_provider(script.size(), "application/octet-stream",
                                          [script](std::size_t offset, std::size_t, httplib::DataSink &sink) {
                                              // Any call after the first returns false, which
                                              // makes httplib drop the connection with half the
                                              // announced bytes sent.
                                              if (offset > 0)
                                                  return false;
                                              return sink.write(script.data(), script.size() / 2);
                                          });
            return;
        }
        response.set_content(script, "application/octet-stream");
    });
}
