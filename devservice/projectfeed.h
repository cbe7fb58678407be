#pragma once

#include <mutex>
#include <string>

// What "/api/projects" answers. By default the signed-in user's projects;
// a test can make it answer something else (an empty list, broken JSON, an
// error, a slow answer, a very long list, or a body of its own) through
// "POST /__test/projects".
class ProjectFeed
{
public:
    struct Answer {
        int status = 200;
        std::string body;
        int delayMs = 0;
    };

    // Body {"mode": "default"|"empty"|"broken"|"error"|"slow"|"many"|"custom",
    // "body": text for custom, "count": projects for many, "delayMs": for slow}.
    // False (and nothing changes) for anything else.
    bool configure(const std::string &json);
    // The answer for a signed-in user; `logoBase` is prefixed to logo names.
    Answer answer(const std::string &logoBase) const;

private:
    enum class Mode { Default, Empty, Broken, Error, Slow, Many, Custom };

    mutable std::mutex m_mutex;
    Mode m_mode = Mode::Default;
    std::string m_body;
    int m_count = 10000;
    int m_delayMs = 3000;
};
