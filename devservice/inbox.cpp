/*
 * Holds queued messages and actions behind one mutex. take removes and returns everything the
 * asking page may have, so each item is handed out at most once.
 */
#include "inbox.h"

void Inbox::queueMessage(std::string text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.push_back(std::move(text));
}

void Inbox::queueAction(std::string pagePath, std::string actionJson)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_actions.push_back({std::move(pagePath), std::move(actionJson)});
}

Inbox::Batch Inbox::take(const std::string &pagePath)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Batch batch;
    // Messages carry no page path: every queued message goes to the first caller, whatever its
    // path.
    batch.messages.swap(m_messages);
    std::vector<Action> kept;
    for (Action &action : m_actions) {
        // Actions that do not match stay queued in their original order.
        if (action.pagePath.empty() || action.pagePath == pagePath)
            batch.actions.push_back(std::move(action.json));
        else
            kept.push_back(std::move(action));
    }
    m_actions.swap(kept);
    return batch;
}

void Inbox::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.clear();
    m_actions.clear();
}
