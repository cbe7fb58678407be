#include "bridge/jsliteral.h"

QString jsStringLiteral(const QString &text)
{
    QString literal;
    literal.reserve(text.size() + 2);
    literal += QLatin1Char('\'');
    for (const QChar c : text) {
        const ushort u = c.unicode();
        switch (u) {
        case '\\': literal += QLatin1String("\\\\"); break;
        case '\'': literal += QLatin1String("\\'"); break;
        case '"': literal += QLatin1String("\\\""); break;
        case '\n': literal += QLatin1String("\\n"); break;
        case '\r': literal += QLatin1String("\\r"); break;
        case '\t': literal += QLatin1String("\\t"); break;
        default:
            // Control characters, the two JavaScript line terminators, and '<'
            // so that the literal can also sit inside an HTML script element.
            if (u < 0x20 || u == 0x2028 || u == 0x2029 || u == '<' || u == 0x7f)
                literal += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
            else
                literal += c;
        }
    }
    literal += QLatin1Char('\'');
    return literal;
}
