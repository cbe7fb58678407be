/*
 * Keeps events as compact JSON strings, each stamped with milliseconds since the store was
 * constructed, behind one mutex shared by record, toJson and clear. toJson only joins the stored
 * strings into an array.
 */
#include "eventstore.h"

#include <QJsonDocument>
#include <QJsonObject>

EventStore::EventStore() : m_start(std::chrono::steady_clock::now()) {}

void EventStore::record(const QString &type, const QJsonValue &data)
{
    // Time and place in the list are taken under one lock, so "time" never
    // goes backwards along the list.
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto elapsed = std::chrono::steady_clock::now() - m_start;
    const QJsonObject event{
        {QStringLiteral("type"), type},
        {QStringLiteral("data"), data},
        {QStringLiteral("time"), double(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count())},
    };
    // The event is serialised here, once, so toJson only concatenates strings while holding the
    // lock.
    m_events.push_back(QJsonDocument(event).toJson(QJsonDocument::Compact).toStdString());
}

std::string EventStore::toJson() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // With no events the result is "[]".
    std::string json = "[";
    for (std::size_t i = 0; i < m_events.size(); ++i) {
        if (i > 0)
            json += ',';
        json += m_events[i];
    }
    json += ']';
    return json;
}

void EventStore::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // m_start is kept, so events recorded after a clear still count from construction.
    m_events.clear();
}
