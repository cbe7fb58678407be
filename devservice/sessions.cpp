/*
 * Keeps login sessions in memory, keyed by a random id, and accepts a session only when its
 * signature cookie equals the HMAC-SHA256 of the id under a secret drawn when the store is built.
 * open() issues the id and signature that login sets as cookies; find() and close() parse a Cookie
 * header, check the signature, and then read or erase the map under m_mutex. A new process draws a
 * new secret, so cookies from an earlier run fail the check.
 */
#include "sessions.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

#include <random>

namespace
{

// Each byte comes from random_device and is written as two hex digits: 32 bytes give 64
// characters, 24 bytes give 48.
std::string randomHex(std::size_t bytes)
{
    std::random_device device;
    QByteArray data;
    for (std::size_t i = 0; i < bytes; ++i)
        data.append(char(device() & 0xff));
    return data.toHex().toStdString();
}

std::string trimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

std::map<std::string, std::string> parseCookieHeader(const std::string &header)
{
    std::map<std::string, std::string> cookies;
    std::size_t start = 0;
    // "a=1; b=2" gives a→1 and b→2; a value keeps any further '=', so "x=a=b" gives x→"a=b"; empty
    // parts and parts without '=' are skipped.
    while (start <= header.size()) {
        auto end = header.find(';', start);
        if (end == std::string::npos)
            end = header.size();
        const std::string pair = header.substr(start, end - start);
        const auto equals = pair.find('=');
        if (equals != std::string::npos)
            cookies.emplace(trimmed(pair.substr(0, equals)), trimmed(pair.substr(equals + 1)));
        start = end + 1;
    }
    return cookies;
}

SessionStore::SessionStore() : m_secret(randomHex(32)) {}

SessionStore::Cookies SessionStore::open(const User &user)
{
    Cookies cookies{randomHex(24), {}};
    cookies.signature = sign(cookies.id);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sessions[cookies.id] = user;
    return cookies;
}

std::optional<SessionStore::User> SessionStore::find(const std::string &cookieHeader) const
{
    const auto id = validId(cookieHeader);
    if (!id)
        return std::nullopt;
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_sessions.find(*id);
    if (it == m_sessions.end())
        return std::nullopt;
    return it->second;
}

void SessionStore::close(const std::string &cookieHeader)
{
    if (const auto id = validId(cookieHeader)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sessions.erase(*id);
    }
}

std::string SessionStore::sign(const std::string &id) const
{
    return QMessageAuthenticationCode::hash(QByteArray::fromStdString(id), QByteArray::fromStdString(m_secret),
                                            QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

std::optional<std::string> SessionStore::validId(const std::string &cookieHeader) const
{
    const auto cookies = parseCookieHeader(cookieHeader);
    const auto id = cookies.find(IdCookie);
    const auto signature = cookies.find(SignatureCookie);
    if (id == cookies.end() || signature == cookies.end() || id->second.empty())
        return std::nullopt;
    // The signature is recomputed from the id, so an id this process never issued still needs a
    // matching signature; a valid pair for a closed session passes here but is not found in the
    // map.
    if (signature->second != sign(id->second))
        return std::nullopt;
    return id->second;
}
