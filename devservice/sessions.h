#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

// Sessions opened by the login form. The browser holds the session id and
// its signature in two cookies; a session counts only when this process
// issued the id and the signature matches it.
class SessionStore
{
public:
    static constexpr char IdCookie[] = "KESTRELHUB_SESSIONID";
    static constexpr char SignatureCookie[] = "KESTRELHUB_SESSIONID.sig";

    struct User {
        std::string username;
        std::string email;
    };
    struct Cookies {
        std::string id;
        std::string signature;
    };

    SessionStore();

    Cookies open(const User &user);
    // The user of the session named by a Cookie request header, if valid.
    std::optional<User> find(const std::string &cookieHeader) const;
    void close(const std::string &cookieHeader);

private:
    std::string sign(const std::string &id) const;
    std::optional<std::string> validId(const std::string &cookieHeader) const;

    const std::string m_secret;
    mutable std::mutex m_mutex;
    std::map<std::string, User> m_sessions;
};

// name -> value of a Cookie request header ("a=1; b=2").
std::map<std::string, std::string> parseCookieHeader(const std::string &header);
