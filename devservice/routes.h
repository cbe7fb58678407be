#pragma once

#include "eventstore.h"
#include "inbox.h"
#include "projectfeed.h"
#include "sessions.h"
#include "updates.h"

#include <atomic>
#include <string>

namespace httplib
{
class Server;
struct Request;
struct Response;
} // namespace httplib

// Every route of the stand-in service: the web app's pages and API, the
// content server, the help site, the file downloads and the hooks through
// which tests drive the page and read back what happened.
class Routes
{
public:
    explicit Routes(std::string wwwDir);

    void install(httplib::Server &server);
    // Makes running downloads end, so that the server can stop at once.
    void stop() { m_stopping = true; }

private:
    void recordRequest(const httplib::Request &request);
    void servePage(httplib::Response &response, const char *fileName) const;

    void login(const httplib::Request &request, httplib::Response &response);
    void logout(const httplib::Request &request, httplib::Response &response);
    void currentUser(const httplib::Request &request, httplib::Response &response) const;
    void projects(const httplib::Request &request, httplib::Response &response);
    void download(const httplib::Request &request, httplib::Response &response);

    void recordFromPage(const httplib::Request &request, httplib::Response &response);
    void queueAction(const httplib::Request &request, httplib::Response &response);
    void takeInbox(const httplib::Request &request, httplib::Response &response);
    // The opening handshake of a WebSocket connection, and nothing after it.
    void webSocket(const httplib::Request &request, httplib::Response &response) const;

    // Sleeps, but wakes early when the service stops; false if it did.
    bool pause(int milliseconds) const;

    const std::string m_www;
    EventStore m_events;
    Inbox m_inbox;
    SessionStore m_sessions;
    UpdateRoutes m_updates;
    ProjectFeed m_projectFeed;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_webSocketEnabled{true};
};
