/*
 * Builds the strings the client sends about itself (the accept-language header and the user agent)
 * and decides, from the command line and a preset variable, whether the engine's remote debugging
 * port is opened and which debugging switches are stripped from the arguments.
 */
#include "app/profileidentity.h"

#include <QRegularExpression>

namespace ProfileIdentity {

QString acceptLanguage(const QStringList &uiLanguages)
{
    if (uiLanguages.isEmpty())
        return QString();
    const int n = uiLanguages.size();
    QString header = uiLanguages.first();
    // Weights fall evenly after the first language, which carries none: with four languages the
    // others get 0.75, 0.50 and 0.25.
    double q = 1.0 - 1.0 / n;
    for (int i = 1; i < n; ++i) {
        header += QLatin1Char(',') + uiLanguages.at(i) + QLatin1String(";q=") + QString::number(q, 'f', 2);
        q -= 1.0 / n;
    }
    return header;
}

QString userAgent(const QString &engineAgent, const QString &version)
{
    // The optional leading space goes with the token, so removing it leaves no double space
    // behind.
    static const QRegularExpression engineToken(QStringLiteral("\\s?QtWebEngine/[^\\s]*"));
    QString agent = engineAgent;
    agent.remove(engineToken);
    return agent + QLatin1String(ProductToken) + version;
}

} // namespace ProfileIdentity

QString remoteDebuggingPort(const QStringList &arguments, const QString &presetPort)
{
    const QStringList options = arguments.mid(1);
    // -nodebug wins over both a preset port and -debug; the program name at index 0 is never read
    // as an option.
    if (options.contains(QLatin1String(NoDebugArgument)))
        return QString();
    if (!presetPort.isEmpty())
        return presetPort;
    return options.contains(QLatin1String("-debug")) ? QString::fromLatin1(RemoteDebuggingPort) : QString();
}

bool isRemoteDebuggingSwitch(const QString &argument)
{
    static const QRegularExpression debuggingSwitch(QStringLiteral("^--?remote-debugging-[^=]*(=.*)?$"),
                                                    QRegularExpression::CaseInsensitiveOption |
                                                        QRegularExpression::DotMatchesEverythingOption);
    // Leading and trailing spaces are ignored; DotMatchesEverything lets a value after "=" hold
    // line breaks and still match.
    return debuggingSwitch.match(argument.trimmed()).hasMatch();
}

QStringList withoutRemoteDebuggingSwitches(const QStringList &arguments)
{
    QStringList kept;
    for (const QString &argument : arguments) {
        if (!isRemoteDebuggingSwitch(argument))
            kept << argument;
    }
    return kept;
}
