#pragma once

#include <mutex>
#include <string>
#include <vector>

// What a test queued for the web app page: notification texts (as if
// another user's comment had arrived) and page actions (log in, click,
// navigate, call a client object). Pages poll for them; each item is handed
// out once, to the first page that asks.
class Inbox
{
public:
    struct Batch {
        std::vector<std::string> messages; // texts exactly as queued
        std::vector<std::string> actions;  // JSON objects
    };

    void queueMessage(std::string text);
    // An empty page path lets any polling page take the action.
    void queueAction(std::string pagePath, std::string actionJson);
    Batch take(const std::string &pagePath);
    void clear();

private:
    struct Action {
        std::string pagePath;
        std::string json;
    };

    std::mutex m_mutex;
    std::vector<std::string> m_messages;
    std::vector<Action> m_actions;
};
