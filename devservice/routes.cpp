/*
 * Wires every HTTP route of the service onto an httplib server and implements the handlers behind
 * them. install() registers the static folders, the HTML pages, login and logout, the JSON API,
 * downloads, the WebChannel client script and the /__test/ hooks, then lets UpdateRoutes add its
 * own routes. A pre-routing hook logs most requests into m_events before any handler runs.
 * Handlers share state through the Routes members: SessionStore gates /api/me and /api/projects,
 * ProjectFeed shapes the projects answer, the inbox holds what tests queue until a page takes it,
 * and m_stopping cuts every pause short once stop() is called.
 */
#include "routes.h"

#include "download.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebChannel>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace
{

namespace Paths
{
constexpr char Root[] = "/";
constexpr char Projects[] = "/projects";
constexpr char Files[] = "/files";
constexpr char Camera[] = "/camera";
constexpr char Popup[] = "/popup";
constexpr char Foreign[] = "/foreign";
constexpr char SignIn[] = "/signin";
constexpr char Attacker[] = "/attacker";
constexpr char Help[] = "/help";
constexpr char Login[] = "/login";
constexpr char Logout[] = "/logout";
constexpr char ApiMe[] = "/api/me";
constexpr char ApiProjects[] = "/api/projects";
// Regex route: the capture group holds everything after /download/, and download() uses it as the
// file name unless a name parameter is given.
constexpr char Download[] = R"(/download/(.+))";
constexpr char WebChannelClient[] = "/vendor/qwebchannel.js";
// Shared prefix of every test hook; recordRequest skips anything under it, so a test reading the
// event log never sees its own hook calls.
constexpr char TestPrefix[] = "/__test/";
constexpr char TestEvents[] = "/__test/events";
constexpr char TestRecord[] = "/__test/record";
constexpr char TestReset[] = "/__test/reset";
constexpr char TestQueueMessage[] = "/__test/queue-message";
constexpr char TestQueueAction[] = "/__test/queue-action";
constexpr char TestInbox[] = "/__test/inbox";
constexpr char TestProjects[] = "/__test/projects";
constexpr char TestWebSocket[] = "/__test/websocket";
// Answers the handshake only while m_webSocketEnabled is true; POST /__test/websocket switches it,
// and a reset leaves it as it is.
constexpr char WebSocket[] = "/socket";
} // namespace Paths

// Fixed by the WebSocket protocol (RFC 6455).
constexpr char WebSocketGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

// Folders of www/ served as they are. Requests for the asset folders are not
// recorded: they only add noise to what a test reads back.
struct Mount {
    const char *path;
    const char *folder;
    bool recorded;
};
// Each entry becomes an httplib mount point under m_www, and recordRequest consults the recorded
// flag for paths under it.
constexpr Mount Mounts[] = {
    {"/css", "css", false},        {"/js", "js", false},    {"/images", "images", false},
    {"/content", "content", true}, {"/help", "help", true},
};
// Matched as plain prefixes, so "/vendor/" covers the whole vendor folder while the WebChannel
// script inside it is still served by its own route.
constexpr const char *UnrecordedPrefixes[] = {Paths::TestPrefix, "/vendor/", "/favicon.ico"};

constexpr char JsonType[] = "application/json";
constexpr char HtmlType[] = "text/html; charset=utf-8";
// Bytes sent by a download that has no size parameter.
constexpr std::uint64_t DefaultDownloadSize = 4096;
// Upper bound for the delay parameter; a larger value is answered with 400 instead of being
// clamped.
constexpr int MaxDownloadDelayMs = 60000;
// Request bodies above 64 MiB are refused by httplib before any handler runs.
constexpr std::size_t MaxBodySize = 64 * 1024 * 1024;

bool startsWith(const std::string &text, const char *prefix)
{
    // rfind starting at position 0 can only match at the very start, so this is true exactly when
    // text begins with prefix.
    return text.rfind(prefix, 0) == 0;
}

bool isUnder(const std::string &path, const char *folder)
{
    // Whole path segments only: "/css" and "/css/app.css" are under "/css", but "/cssx" is not,
    // because the character after the prefix must be '/'.
    return startsWith(path, folder) && (path.size() == std::strlen(folder) || path[std::strlen(folder)] == '/');
}

QString qs(const std::string &text)
{
    return QString::fromStdString(text);
}

void sendJson(httplib::Response &response, const std::string &json, int status = 200)
{
    response.status = status;
    response.set_header("Cache-Control", "no-store");
    response.set_content(json, JsonType);
}

void sendJson(httplib::Response &response, const QJsonDocument &document, int status = 200)
{
    // Compact form, so JSON answers carry no indentation or newlines.
    sendJson(response, document.toJson(QJsonDocument::Compact).toStdString(), status);
}

void sendError(httplib::Response &response, int status, const char *message)
{
    // Gives every error the shape {"error": message} with the chosen status, and no-store like all
    // JSON answers.
    sendJson(response, QJsonDocument(QJsonObject{{QStringLiteral("error"), QString::fromUtf8(message)}}), status);
}

// Where to go after the login form: a path on this server, never elsewhere.
std::string localTarget(const std::string &next)
{
    const bool local = startsWith(next, "/") && !startsWith(next, "//") && next.find('\\') == std::string::npos &&
                       std::none_of(next.begin(), next.end(), [](unsigned char c) { return c < 0x20; });
    return local ? next : std::string(Paths::Projects);
}

// The address under which the client reached us, for absolute links in API
// answers. Only our own two names are echoed back.
std::string origin(const httplib::Request &request)
{
    const std::string port = std::to_string(request.local_port);
    const std::string host = request.get_header_value("Host");
    if (host == "localhost:" + port)
        return "http://" + host;
    return "http://127.0.0.1:" + port;
}

// Decimal digits only, at most 18 of them; anything else is not a number.
bool parseCount(const std::string &text, std::uint64_t &value)
{
    // Eighteen digits stay below 10^18, well inside uint64, so stoull cannot throw or overflow
    // once this check passes.
    if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), ::isdigit))
        return false;
    value = std::stoull(text);
    return true;
}

// Called once, when install() builds the route, so the script text is read a single time and kept
// in the lambda; an empty result makes that route answer 404 for the life of the server.
std::string webChannelClientScript()
{
    // QtWebChannel registers its resource ":/qtwebchannel/qwebchannel.js" when
    // it is loaded; using the class keeps the linker from dropping it.
    const QWebChannel channel;
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

} // namespace

// Pages and mounts are built as m_www + "/" + name.
Routes::Routes(std::string wwwDir) : m_www(std::move(wwwDir)) {}

void Routes::install(httplib::Server &server)
{
    using httplib::Request;
    using httplib::Response;

    // Mapping the extensions here decides the Content-Type of files served from the mounts,
    // including a charset for scripts, styles and pages.
    server.set_payload_max_length(MaxBodySize);
    server.set_file_extension_and_mimetype_mapping("svg", "image/svg+xml");
    server.set_file_extension_and_mimetype_mapping("js", "text/javascript; charset=utf-8");
    server.set_file_extension_and_mimetype_mapping("css", "text/css; charset=utf-8");
    server.set_file_extension_and_mimetype_mapping("html", HtmlType);
    // Every mounted file is sent with no-cache, so the browser has to revalidate it on each use.
    for (const Mount &mount : Mounts)
        server.set_mount_point(mount.path, m_www + "/" + mount.folder, {{"Cache-Control", "no-cache"}});

    // Runs before routing for every request; returning Unhandled lets normal route matching
    // continue after the request is logged.
    server.set_pre_routing_handler([this](const Request &request, Response &) {
        recordRequest(request);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Keeps any body a route already set, such as sendError's JSON, and only gives bare error
    // responses (for example unmatched paths) a short text body.
    server.set_error_handler([](const Request &, Response &response) {
        if (response.body.empty())
            response.set_content(response.status == 404 ? "Not found\n" : "Error\n", "text/plain");
    });

    server.Get(Paths::Root, [](const Request &, Response &response) { response.set_redirect(Paths::Projects); });
    // "/help" without a slash redirects to "/help/" so that relative links inside the mounted help
    // pages resolve within the folder.
    server.Get(Paths::Help,
               [](const Request &, Response &response) { response.set_redirect(std::string(Paths::Help) + "/"); });
    const std::pair<const char *, const char *> pages[] = {
        {Paths::Projects, "projects.html"}, {Paths::Files, "files.html"},     {Paths::Camera, "camera.html"},
        {Paths::Popup, "popup.html"},       {Paths::Foreign, "foreign.html"}, {Paths::SignIn, "signin.html"},
        {Paths::Attacker, "attacker.html"},
    };
    // The file name is copied to a plain variable because a C++17 lambda cannot capture a
    // structured binding.
    for (const auto &[path, file] : pages) {
        const char *fileName = file;
        server.Get(path, [this, fileName](const Request &, Response &response) { servePage(response, fileName); });
    }

    server.Post(Paths::Login, [this](const Request &rq, Response &rs) { login(rq, rs); });
    server.Post(Paths::Logout, [this](const Request &rq, Response &rs) { logout(rq, rs); });
    server.Get(Paths::ApiMe, [this](const Request &rq, Response &rs) { currentUser(rq, rs); });
    server.Get(Paths::ApiProjects, [this](const Request &rq, Response &rs) { projects(rq, rs); });
    server.Get(Paths::Download, [this](const Request &rq, Response &rs) { download(rq, rs); });
    // If the resource could not be read at install time, the route stays a bare 404 rather than
    // retrying.
    server.Get(Paths::WebChannelClient, [script = webChannelClientScript()](const Request &, Response &response) {
        if (script.empty())
            response.status = 404;
        else
            response.set_content(script, "text/javascript; charset=utf-8");
    });

    // Returns everything recorded since the last reset, including the request entries written by
    // recordRequest.
    server.Get(Paths::TestEvents, [this](const Request &, Response &rs) { sendJson(rs, m_events.toJson()); });
    server.Post(Paths::TestRecord, [this](const Request &rq, Response &rs) { recordFromPage(rq, rs); });
    // Clears only the event log and the inbox; sessions, the project feed mode, the WebSocket
    // switch and the update offer keep their current state.
    server.Post(Paths::TestReset, [this](const Request &, Response &rs) {
        m_events.clear();
        m_inbox.clear();
        sendJson(rs, "{}");
    });
    server.Post(Paths::TestQueueMessage, [this](const Request &rq, Response &rs) {
        // Queued verbatim: the page hands exactly these bytes to the client.
        m_inbox.queueMessage(rq.body);
        sendJson(rs, "{}");
    });
    server.Post(Paths::TestQueueAction, [this](const Request &rq, Response &rs) { queueAction(rq, rs); });
    // configure() leaves the current mode untouched when it refuses the body, so a bad request
    // cannot half-change the feed.
    server.Post(Paths::TestProjects, [this](const Request &rq, Response &rs) {
        if (!m_projectFeed.configure(rq.body))
            return sendError(rs, 400, "expected {\"mode\": default|empty|broken|error|slow|many|custom, ...}");
        sendJson(rs, "{}");
    });
    server.Get(Paths::TestInbox, [this](const Request &rq, Response &rs) { takeInbox(rq, rs); });
    server.Get(Paths::WebSocket, [this](const Request &rq, Response &rs) { webSocket(rq, rs); });
    server.Post(Paths::TestWebSocket, [this](const Request &rq, Response &rs) {
        // Invalid JSON yields an empty object, which fails the isBool check below and is answered
        // with 400.
        const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(rq.body)).object();
        if (!body.value(QStringLiteral("enabled")).isBool())
            return sendError(rs, 400, "expected {\"enabled\": true|false}");
        m_webSocketEnabled = body.value(QStringLiteral("enabled")).toBool();
        sendJson(rs, "{}");
    });
    // UpdateRoutes adds its routes to the same server; its test hook path lies under /__test/, so
    // it is not recorded either.
    m_updates.install(server);
}

// Skips test hooks, vendor files, the favicon and the unrecorded asset mounts; every other
// request, including unknown paths and the recorded content and help mounts, becomes a "request"
// event.
void Routes::recordRequest(const httplib::Request &request)
{
    for (const char *prefix : UnrecordedPrefixes) {
        if (startsWith(request.path, prefix))
            return;
    }
    for (const Mount &mount : Mounts) {
        if (!mount.recorded && isUnder(request.path, mount.path))
            return;
    }
    // The query is taken raw from the request target, after the first '?', without decoding, so a
    // test sees exactly what the browser sent.
    const auto question = request.target.find('?');
    const std::string query = question == std::string::npos ? std::string() : request.target.substr(question + 1);
    m_events.record(QStringLiteral("request"),
                    QJsonObject{
                        {QStringLiteral("method"), qs(request.method)},
                        {QStringLiteral("path"), qs(request.path)},
                        {QStringLiteral("query"), qs(query)},
                        {QStringLiteral("host"), qs(request.get_header_value("Host"))},
                        {QStringLiteral("userAgent"), qs(request.get_header_value("User-Agent"))},
                        {QStringLiteral("acceptLanguage"), qs(request.get_header_value("Accept-Language"))},
                        {QStringLiteral("cookie"), qs(request.get_header_value("Cookie"))},
                    });
}

// Only the opening handshake: a disabled switch gives 404, a request without a key or an Upgrade
// header of websocket (compared case-insensitively) gives 426, and anything else gets the 101
// answer with its accept value.
void Routes::webSocket(const httplib::Request &request, httplib::Response &response) const
{
    if (!m_webSocketEnabled) {
        response.status = 404;
        return;
    }
    const std::string key = request.get_header_value("Sec-WebSocket-Key");
    if (key.empty() || QByteArray::fromStdString(request.get_header_value("Upgrade")).toLower() != "websocket") {
        response.status = 426;
        response.set_header("Upgrade", "websocket");
        response.set_content("A WebSocket upgrade is expected here\n", "text/plain");
        return;
    }
    // Only the opening handshake: the connection ends after the answer.
    response.status = 101;
    response.set_header("Upgrade", "websocket");
    response.set_header("Connection", "Upgrade");
    // The accept value is the Base64 of the SHA-1 of the client's key followed by the fixed GUID,
    // as the protocol requires.
    response.set_header(
        "Sec-WebSocket-Accept",
        QCryptographicHash::hash(QByteArray(QByteArray::fromStdString(key) + WebSocketGuid), QCryptographicHash::Sha1)
            .toBase64()
            .toStdString());
}

// Reads the file from disk on every request, so edits under www/ show up without a restart; a
// missing file is answered with 500 and its name.
void Routes::servePage(httplib::Response &response, const char *fileName) const
{
    std::ifstream file(m_www + "/" + fileName, std::ios::binary);
    if (!file) {
        response.status = 500;
        response.set_content(std::string("Missing page ") + fileName + "\n", "text/plain");
        return;
    }
    response.set_header("Cache-Control", "no-store");
    response.set_content(std::string(std::istreambuf_iterator<char>(file), {}), HtmlType);
}

// Records every attempt, then redirects with 303 so the browser follows with a GET; both outcomes
// go back to the local target taken from the next field.
void Routes::login(const httplib::Request &request, httplib::Response &response)
{
    // Username and email are taken as sent; only username and password must be non-empty for the
    // login to be accepted.
    const SessionStore::User user{request.get_param_value("username"), request.get_param_value("email")};
    const std::string password = request.get_param_value("password");
    const std::string next = localTarget(request.get_param_value("next"));
    // The password itself is never recorded; its hash lets a test check
    // exactly what the form sent.
    m_events.record(
        QStringLiteral("login"),
        QJsonObject{
            {QStringLiteral("username"), qs(user.username)},
            {QStringLiteral("email"), qs(user.email)},
            {QStringLiteral("passwordSha256"),
             QString::fromLatin1(
                 QCryptographicHash::hash(QByteArray::fromStdString(password), QCryptographicHash::Sha256).toHex())},
            {QStringLiteral("accepted"), !user.username.empty() && !password.empty()},
        });
    if (user.username.empty() || password.empty()) {
        // Appends to an existing query when there is one: "/projects" becomes
        // "/projects?login=failed", "/files?x=1" becomes "/files?x=1&login=failed".
        response.set_redirect(next + (next.find('?') == std::string::npos ? "?" : "&") + "login=failed", 303);
        return;
    }
    // A new session is opened on every successful login, even when the browser already holds one.
    const SessionStore::Cookies cookies = m_sessions.open(user);
    // "Keep me signed in" makes the cookies outlive the browser's session.
    const std::string lifetime = request.get_param_value("remember") == "1" ? "; Max-Age=2592000" : "";
    // 2592000 seconds is 30 days; without "remember" the cookies carry no Max-Age and end with the
    // browser session.
    const std::string attributes = "; Path=/; HttpOnly; SameSite=Lax" + lifetime;
    // Two Set-Cookie headers are needed; httplib keeps headers in a multimap, so the second
    // set_header adds a header instead of replacing the first.
    response.set_header("Set-Cookie", std::string(SessionStore::IdCookie) + "=" + cookies.id + attributes);
    response.set_header("Set-Cookie",
                        std::string(SessionStore::SignatureCookie) + "=" + cookies.signature + attributes);
    response.set_redirect(next, 303);
}

// Closes the session only when the cookies carry a valid signed id, but always expires both
// cookies and redirects, so logging out without a session still succeeds.
void Routes::logout(const httplib::Request &request, httplib::Response &response)
{
    m_sessions.close(request.get_header_value("Cookie"));
    const std::string expired = "=; Path=/; Max-Age=0; HttpOnly; SameSite=Lax";
    response.set_header("Set-Cookie", std::string(SessionStore::IdCookie) + expired);
    response.set_header("Set-Cookie", std::string(SessionStore::SignatureCookie) + expired);
    response.set_redirect(localTarget(request.get_param_value("next")), 303);
}

void Routes::currentUser(const httplib::Request &request, httplib::Response &response) const
{
    // find() returns nothing for missing cookies, a bad signature or a session already closed, and
    // every one of those cases is answered with 401.
    const auto user = m_sessions.find(request.get_header_value("Cookie"));
    if (!user)
        return sendError(response, 401, "not signed in");
    sendJson(response, QJsonDocument(QJsonObject{{QStringLiteral("username"), qs(user->username)},
                                                 {QStringLiteral("email"), qs(user->email)}}));
}

// Only a signed-in user gets the feed; the answer's status and body come from ProjectFeed
// unchanged, so a test can make this route fail or return broken JSON.
void Routes::projects(const httplib::Request &request, httplib::Response &response)
{
    if (!m_sessions.find(request.get_header_value("Cookie")))
        return sendError(response, 401, "not signed in");
    const ProjectFeed::Answer answer = m_projectFeed.answer(origin(request) + "/images/projects/");
    // A pending delay is cut short by stop(); the client then gets 503 instead of the configured
    // answer.
    if (answer.delayMs > 0 && !pause(answer.delayMs))
        return sendError(response, 503, "stopping");
    sendJson(response, answer.body, answer.status);
}

// Streams size bytes from DownloadContent, pausing for delay milliseconds before each piece; both
// parameters are optional, and any bad value gives 400 before a single header is set.
void Routes::download(const httplib::Request &request, httplib::Response &response)
{
    std::uint64_t size = DefaultDownloadSize;
    std::uint64_t delay = 0;
    // A parameter that is present but empty fails parseCount and is therefore an error, not the
    // default.
    if ((request.has_param("size") && !parseCount(request.get_param_value("size"), size)) ||
        (request.has_param("delay") &&
         (!parseCount(request.get_param_value("delay"), delay) || delay > MaxDownloadDelayMs))) {
        return sendError(response, 400, "size and delay are decimal numbers");
    }
    // "name" overrides the name from the path, so a test can offer names that
    // a URL path cannot carry (empty, or with slashes).
    const std::string name = request.has_param("name") ? request.get_param_value("name") : request.matches[1].str();
    response.set_header("Content-Disposition", DownloadContent::contentDisposition(name));
    response.set_header("Cache-Control", "no-store");
    const char *type = "application/octet-stream";
    // The delay is at most 60000 here, so it fits in an int; it applies to every piece written,
    // not once per download.
    const int pauseMs = int(delay);

    if (request.get_param_value("nolength") == "1") {
        // Chunked, so the browser learns the size only at the end.
        response.set_chunked_content_provider(type, [this, size, pauseMs](std::size_t offset, httplib::DataSink &sink) {
            // offset counts bytes already written; once it reaches size the stream is closed, so
            // size 0 ends at the first call.
            if (offset >= size) {
                sink.done();
                return true;
            }
            // Returning false aborts the connection when the service is stopping.
            if (!pause(pauseMs))
                return false;
            // Each piece is at most ChunkSize bytes, and the last one is only what remains of
            // size.
            const std::size_t length = std::size_t(std::min<std::uint64_t>(size - offset, DownloadContent::ChunkSize));
            return sink.write(DownloadContent::chunkAt(offset), length);
        });
        return;
    }
    // A zero size is sent as an empty body with a Content-Length, without a content provider.
    if (size == 0) {
        response.set_content(std::string(), type);
        return;
    }
    // With a known length httplib asks for pieces by offset until size bytes are sent; each call
    // writes at most ChunkSize bytes and httplib asks again for the rest.
    response.set_content_provider(
        std::size_t(size), type, [this, pauseMs](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
            if (!pause(pauseMs))
                return false;
            return sink.write(DownloadContent::chunkAt(offset), std::min(length, DownloadContent::ChunkSize));
        });
}

// Lets a page add its own event: type must be a non-empty string, and data, whatever JSON value it
// is, is recorded as given.
void Routes::recordFromPage(const httplib::Request &request, httplib::Response &response)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(request.body), &error);
    const QJsonObject event = document.object();
    const QString type = event.value(QStringLiteral("type")).toString();
    // A parse error gives an empty document, so the parse check and the object check both lead
    // here as well.
    if (error.error != QJsonParseError::NoError || !document.isObject() || type.isEmpty())
        return sendError(response, 400, "expected {\"type\": string, \"data\": any}");
    m_events.record(type, event.value(QStringLiteral("data")));
    sendJson(response, "{}");
}

// Stores the whole action object, page field included, as compact JSON for the page named by
// "page"; an absent page is stored as an empty string.
void Routes::queueAction(const httplib::Request &request, httplib::Response &response)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(request.body));
    const QJsonObject action = document.object();
    if (!document.isObject() || !action.value(QStringLiteral("action")).isString())
        return sendError(response, 400, "expected {\"action\": string, \"page\": optional path, ...}");
    // Extra fields besides action and page travel along unchanged, since the object is serialised
    // as a whole.
    m_inbox.queueAction(action.value(QStringLiteral("page")).toString().toStdString(),
                        QJsonDocument(action).toJson(QJsonDocument::Compact).toStdString());
    sendJson(response, "{}");
}

void Routes::takeInbox(const httplib::Request &request, httplib::Response &response)
{
    // take() hands over what is queued for this page; the answer always has both arrays, empty
    // when nothing is waiting.
    const Inbox::Batch batch = m_inbox.take(request.get_param_value("page"));
    QJsonArray messages;
    for (const std::string &text : batch.messages)
        messages.append(qs(text));
    QJsonArray actions;
    for (const std::string &json : batch.actions)
        actions.append(QJsonDocument::fromJson(QByteArray::fromStdString(json)).object());
    sendJson(response,
             QJsonDocument(QJsonObject{{QStringLiteral("messages"), messages}, {QStringLiteral("actions"), actions}}));
}

// Sleeps in slices of at most 50 ms and checks m_stopping before each one, so stop() is noticed
// within about 50 ms.
bool Routes::pause(int milliseconds) const
{
    constexpr int SliceMs = 50;
    // For 120 ms the slices are 50, 50 and 20; zero or a negative value does not sleep at all and
    // returns whether the service is stopping.
    for (int waited = 0; waited < milliseconds && !m_stopping; waited += SliceMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(SliceMs, milliseconds - waited)));
    return !m_stopping;
}
