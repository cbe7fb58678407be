#pragma once

#include <QJsonValue>
#include <QString>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

// What the stand-in service saw and what its pages reported, in arrival
// order, for the tests to read back. Handlers run on many threads at once.
class EventStore
{
public:
    EventStore();

    void record(const QString &type, const QJsonValue &data);
    // The events as one JSON array of {"type", "data", "time"} objects;
    // "time" counts milliseconds since the service started.
    std::string toJson() const;
    void clear();

private:
    const std::chrono::steady_clock::time_point m_start;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_events; // each one serialised once, when recorded
};
