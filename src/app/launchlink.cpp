#include "app/launchlink.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace LaunchLink {
namespace {

bool isSchemeOf(const QString &text)
{
    return text.startsWith(QLatin1String(Scheme) + QLatin1Char(':'), Qt::CaseInsensitive);
}

// Control characters, white space and backslashes have no place in a link
// and are how parsers get told apart; refuse rather than guess.
bool hasForbiddenCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f || c == QLatin1Char('\\') || c.isSpace() ||
            c.category() == QChar::Other_Format)
            return true;
    }
    return false;
}

// "/a/b?q#f" as encoded text, split into its parts; false unless it is an
// absolute path (a leading "//" would name another host).
bool splitTarget(const QString &target, QString *path, QString *query, QString *fragment)
{
    QString rest = target;
    const int hash = rest.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        *fragment = rest.mid(hash + 1);
        rest.truncate(hash);
    }
    const int question = rest.indexOf(QLatin1Char('?'));
    if (question >= 0) {
        *query = rest.mid(question + 1);
        rest.truncate(question);
    }
    *path = rest;
    return path->startsWith(QLatin1Char('/')) && !path->startsWith(QLatin1String("//"));
}

} // namespace

QUrl serviceAddress(const QString &link, const QUrl &serviceOrigin)
{
    if (link.size() > MaxLength || !isSchemeOf(link) || hasForbiddenCharacter(link) || !serviceOrigin.isValid())
        return {};
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || !url.userInfo().isEmpty() || url.port() != -1)
        return {};

    QString target;
    const QString host = url.host(QUrl::FullyEncoded);
    if (host == QLatin1String(OpenHost)) {
        if (!url.path().isEmpty() && url.path() != QLatin1String("/"))
            return {};
        const QUrlQuery items(url);
        if (items.queryItems().size() != 1 || !items.hasQueryItem(QLatin1String(PathItem)))
            return {};
        target = items.queryItemValue(QLatin1String(PathItem), QUrl::FullyDecoded);
        if (hasForbiddenCharacter(target))
            return {};
    } else {
        // The host is the path's first segment: "kestrelhub://projects/p1".
        static const QRegularExpression section(QStringLiteral("^[a-z0-9][a-z0-9._~-]*$"));
        if (!section.match(host).hasMatch())
            return {};
        target = QLatin1Char('/') + host + url.path(QUrl::FullyEncoded);
        if (url.hasQuery())
            target += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
        if (url.hasFragment())
            target += QLatin1Char('#') + url.fragment(QUrl::FullyEncoded);
    }

    QString path, query, fragment;
    if (!splitTarget(target, &path, &query, &fragment))
        return {};

    // Only the path, query and fragment come from the link: the scheme, host
    // and port stay the service's.
    QUrl address;
    address.setScheme(serviceOrigin.scheme());
    address.setHost(serviceOrigin.host());
    address.setPort(serviceOrigin.port());
    address.setPath(path, QUrl::TolerantMode);
    if (!query.isNull())
        address.setQuery(query, QUrl::TolerantMode);
    if (!fragment.isNull())
        address.setFragment(fragment, QUrl::TolerantMode);
    if (!address.isValid() || address.host() != serviceOrigin.host() || address.port() != serviceOrigin.port() ||
        address.path().startsWith(QLatin1String("//")))
        return {};
    return address;
}

QString linkArgument(const QStringList &arguments)
{
    for (int i = 1; i < arguments.size(); ++i) {
        if (isSchemeOf(arguments.at(i)))
            return arguments.at(i);
    }
    return {};
}

} // namespace LaunchLink
