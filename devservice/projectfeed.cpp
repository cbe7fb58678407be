/*
 * Holds one answer mode for the project list, with its body, count and delay, shared under a
 * mutex. configure switches the mode from a JSON request, and answer turns the current mode into a
 * body, status and delay. Most modes return a fixed body; Many generates a list, and Default and
 * Slow build the fixed five-entry list with the caller's logo prefix.
 */
#include "projectfeed.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace
{

// configure clamps the count and the delay to these upper bounds.
constexpr int MaxCount = 100000;
constexpr int MaxDelayMs = 60000;

struct Project {
    const char *id;
    const char *name;
    const char *pinyin;
    const char *logo;
    bool isStar;
    int unreadCount;
};
constexpr Project ProjectList[] = {
    {"5f1c0a7e2b9d4c3a1e000001", "Website Redesign", "website redesign", "wr.svg", true, 3},
    {"5f1c0a7e2b9d4c3a1e000002", "产品路线图", "chanpinluxiantu", "cp.svg", true, 0},
    {"5f1c0a7e2b9d4c3a1e000003", "Mobile App", "mobile app", "ma.svg", false, 12},
    {"5f1c0a7e2b9d4c3a1e000004", "市场推广", "shichangtuiguang", "sc.svg", false, 1},
    {"5f1c0a7e2b9d4c3a1e000005", "Customer Support", "customer support", "cs.svg", false, 0},
};

QJsonObject projectJson(const QString &id, const QString &name, const QString &pinyin, const QString &logo, bool isStar,
                        int unreadCount)
{
    return QJsonObject{
        {QStringLiteral("_id"), id},        {QStringLiteral("name"), name},
        {QStringLiteral("pinyin"), pinyin}, {QStringLiteral("logo"), logo},
        {QStringLiteral("isStar"), isStar}, {QStringLiteral("unreadCount"), unreadCount},
    };
}

std::string compact(const QJsonArray &list)
{
    return QJsonDocument(list).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace

bool ProjectFeed::configure(const std::string &json)
{
    // Text that is not a JSON object yields an empty object, so the mode is empty, no name
    // matches, false is returned and the settings stay as they were.
    const QJsonObject request = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    const QString mode = request.value(QStringLiteral("mode")).toString();
    const std::pair<const char *, Mode> modes[] = {
        {"default", Mode::Default}, {"empty", Mode::Empty}, {"broken", Mode::Broken}, {"error", Mode::Error},
        {"slow", Mode::Slow},       {"many", Mode::Many},   {"custom", Mode::Custom},
    };
    for (const auto &[name, value] : modes) {
        if (mode != QLatin1String(name))
            continue;
        // The lock is taken only once a name has matched, so unknown modes never touch the state.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_mode = value;
        // Every accepted call replaces all four fields. A missing body becomes empty, and a
        // missing or non-integer count or delay takes 10000 or 3000. Out-of-range values are
        // clamped: a count of 200000 becomes 100000, and -5 becomes 0.
        m_body = request.value(QStringLiteral("body")).toString().toStdString();
        m_count = qBound(0, request.value(QStringLiteral("count")).toInt(10000), MaxCount);
        m_delayMs = qBound(0, request.value(QStringLiteral("delayMs")).toInt(3000), MaxDelayMs);
        return true;
    }
    return false;
}

ProjectFeed::Answer ProjectFeed::answer(const std::string &logoBase) const
{
    // The lock is held while the body is built, so a concurrent configure cannot change the mode
    // in the middle of an answer.
    std::lock_guard<std::mutex> lock(m_mutex);
    Answer answer;
    switch (m_mode) {
    case Mode::Empty:
        answer.body = "[]";
        return answer;
    case Mode::Broken:
        answer.body = R"([{"_id": "broken", "name": "Half a project)";
        return answer;
    case Mode::Error:
        // Only this mode sets a status; every other mode keeps the status as Answer initialises
        // it.
        answer.status = 500;
        answer.body = R"({"error": "the project store is down"})";
        return answer;
    case Mode::Custom:
        answer.body = m_body;
        return answer;
    case Mode::Many: {
        QJsonArray list;
        for (int i = 0; i < m_count; ++i) {
            // MaxCount keeps i at or below 99999, so five digits always suffice: i = 42 gives
            // "00042".
            const QString number = QString::number(i).rightJustified(5, QLatin1Char('0'));
            list.append(projectJson(QStringLiteral("6a00000000000000000%1").arg(number),
                                    QStringLiteral("Project %1 of the big list").arg(number),
                                    QStringLiteral("project %1").arg(number),
                                    QString::fromStdString(logoBase) + QStringLiteral("wr.svg"), i % 7 == 0, i % 5));
        }
        answer.body = compact(list);
        return answer;
    }
    // Slow adds only a delay, then falls through to build the same list as Default.
    case Mode::Slow:
        answer.delayMs = m_delayMs;
        break;
    case Mode::Default:
        break;
    }
    QJsonArray list;
    for (const Project &project : ProjectList) {
        // The logo prefix is joined directly to each file name, so any separator must already be
        // part of logoBase.
        list.append(projectJson(QString::fromUtf8(project.id), QString::fromUtf8(project.name),
                                QString::fromUtf8(project.pinyin), QString::fromStdString(logoBase + project.logo),
                                project.isStar, project.unreadCount));
    }
    answer.body = compact(list);
    return answer;
}
