/*
 * Parses one JSON value from a QString into QVariants: maps for objects, lists for arrays,
 * strings, bools, integers of the narrowest fitting width, doubles, or text. Reader moves a single
 * cursor, m_pos, that all its methods share. peek() skips blanks and classifies the next character
 * without consuming it, and value() dispatches on that. object() and array() recurse through
 * value() and count nesting in m_depth, while failure travels back through the ok flag that each
 * method takes by reference.
 */
#include "quickaction/jsonreader.h"

#include <QVariantList>
#include <QVariantMap>

namespace JsonReader
{
namespace
{

enum class Token { End, ObjectStart, ObjectEnd, ArrayStart, ArrayEnd, Colon, Comma, String, Number, True, False, Null };

// Keeps a reference to the text and a raw pointer into it, so the string passed in must outlive
// the reader; parse() keeps both in one scope.
class Reader
{
public:
    explicit Reader(const QString &text) : m_text(text), m_data(text.constData()), m_size(text.size()) {}

    QVariant value(bool &ok);

private:
    void skipWhiteSpace();
    bool startsWith(const char *word) const;
    Token peek();
    QVariant object(bool &ok);
    QVariant array(bool &ok);
    QString string(bool &ok);
    QVariant number();

    const QString &m_text;
    const QChar *m_data;
    int m_size;
    int m_pos = 0;
    int m_depth = 0;
};

void Reader::skipWhiteSpace()
{
    while (m_pos < m_size) {
        const ushort c = m_data[m_pos].unicode();
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            break;
        ++m_pos;
    }
}

// Compares the ASCII word with the characters at the cursor without moving it; running past the
// end counts as no match, so a trailing "tru" is not true.
bool Reader::startsWith(const char *word) const
{
    int i = 0;
    for (; word[i]; ++i) {
        if (m_pos + i >= m_size || m_data[m_pos + i].unicode() != ushort(word[i]))
            return false;
    }
    return true;
}

// Anything that opens no known token, including a bare letter or the end of the text, yields End,
// which value() turns into failure.
Token Reader::peek()
{
    skipWhiteSpace();
    if (m_pos >= m_size)
        return Token::End;
    const ushort c = m_data[m_pos].unicode();
    switch (c) {
    case '{':
        return Token::ObjectStart;
    case '}':
        return Token::ObjectEnd;
    case '[':
        return Token::ArrayStart;
    case ']':
        return Token::ArrayEnd;
    case ':':
        return Token::Colon;
    case ',':
        return Token::Comma;
    case '"':
        return Token::String;
    case '-':
        return Token::Number;
    default:
        break;
    }
    if (c >= '0' && c <= '9')
        return Token::Number;
    if (startsWith("true"))
        return Token::True;
    if (startsWith("false"))
        return Token::False;
    if (startsWith("null"))
        return Token::Null;
    return Token::End;
}

QVariant Reader::value(bool &ok)
{
    switch (peek()) {
    case Token::ObjectStart:
        return object(ok);
    case Token::ArrayStart:
        return array(ok);
    case Token::String: {
        QString text = string(ok);
        return ok ? QVariant(std::move(text)) : QVariant();
    }
    case Token::Number:
        return number();
    // peek() only looked at these literals, so they are consumed here by their fixed lengths: four
    // characters for true and null, five for false.
    case Token::True:
        m_pos += 4;
        return true;
    case Token::False:
        m_pos += 5;
        return false;
    case Token::Null:
        m_pos += 4;
        return QVariant();
    default:
        ok = false;
        return QVariant();
    }
}

// Commas are skipped wherever and however often they appear, so {,"a":1,,} reads as one member. A
// repeated name keeps its last value because insert replaces it. Reaching the end before the
// closing brace fails with an empty map.
QVariant Reader::object(bool &ok)
{
    QVariantMap map;
    if (++m_depth > MaxDepth) {
        ok = false;
        return map;
    }
    ++m_pos; // '{'
    for (;;) {
        const Token token = peek();
        if (token == Token::End) {
            ok = false;
            return QVariantMap();
        }
        if (token == Token::Comma) {
            ++m_pos;
            continue;
        }
        if (token == Token::ObjectEnd) {
            ++m_pos;
            break;
        }
        const QString name = string(ok);
        if (!ok || peek() != Token::Colon) {
            ok = false;
            return QVariantMap();
        }
        ++m_pos;
        QVariant member = value(ok);
        if (!ok)
            return QVariantMap();
        map.insert(name, std::move(member));
    }
    --m_depth;
    return map;
}

// Uses the same scheme as object(): commas are optional, so [1 2] yields two elements and [,1]
// yields one.
QVariant Reader::array(bool &ok)
{
    QVariantList list;
    if (++m_depth > MaxDepth) {
        ok = false;
        return list;
    }
    ++m_pos; // '['
    for (;;) {
        const Token token = peek();
        if (token == Token::End) {
            ok = false;
            return QVariantList();
        }
        if (token == Token::Comma) {
            ++m_pos;
            continue;
        }
        if (token == Token::ArrayEnd) {
            ++m_pos;
            break;
        }
        QVariant element = value(ok);
        if (!ok)
            return QVariantList();
        list.append(std::move(element));
    }
    --m_depth;
    return list;
}

int hexValue(ushort c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Copies unescaped text in runs rather than one character at a time; each escape flushes the run
// before it and starts a new one after it. A missing closing quote, or a backslash as the last
// character, fails with an empty string.
QString Reader::string(bool &ok)
{
    skipWhiteSpace();
    ++m_pos; // the opening quote, or for a member name whatever stands there
    QString result;
    int runStart = m_pos;
    while (m_pos < m_size) {
        const ushort c = m_data[m_pos].unicode();
        if (c == '"') {
            result.append(m_data + runStart, m_pos - runStart);
            ++m_pos;
            return result;
        }
        if (c != '\\') {
            ++m_pos;
            continue;
        }
        result.append(m_data + runStart, m_pos - runStart);
        if (++m_pos >= m_size)
            break;
        const ushort escaped = m_data[m_pos++].unicode();
        switch (escaped) {
        case '"':
        case '\\':
        case '/':
            result.append(QChar(escaped));
            break;
        case 'b':
            result.append(QChar(8));
            break;
        case 'f':
            result.append(QChar(12));
            break;
        case 'n':
            result.append(QChar(10));
            break;
        case 'r':
            result.append(QChar(13));
            break;
        case 't':
            result.append(QChar(9));
            break;
        case 'u': {
            if (m_pos + 4 > m_size) {
                m_pos = m_size;
                ok = false;
                return QString();
            }
            int code = 0;
            // The loop stops at the first non-hex digit, and the code unit then becomes 0; the
            // four characters are consumed either way. Example: 00e9 gives 14 after three digits
            // and then 14*16+9 = 233.
            for (int i = 0; i < 4 && code >= 0; ++i) {
                const int digit = hexValue(m_data[m_pos + i].unicode());
                code = digit < 0 ? -1 : code * 16 + digit;
            }
            result.append(QChar(ushort(code < 0 ? 0 : code)));
            m_pos += 4;
            break;
        }
        default:
            break; // an unknown escape produces nothing
        }
        runStart = m_pos;
    }
    ok = false;
    return QString();
}

bool isNumberCharacter(ushort c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// Takes the longest run of digit, sign, dot and exponent characters without checking their order.
// A dot means double; otherwise a leading minus tries int and then qlonglong, and anything else
// tries uint and then qulonglong. Example: -3000000000 overflows int and becomes a qlonglong,
// while 1e5 has no dot and fails both unsigned reads, so it comes back as the text "1e5".
QVariant Reader::number()
{
    skipWhiteSpace();
    const int start = m_pos;
    while (m_pos < m_size && isNumberCharacter(m_data[m_pos].unicode()))
        ++m_pos;
    const QStringView run = QStringView(m_text).mid(start, m_pos - start);
    bool ok = false;
    if (run.contains(QLatin1Char('.')))
        return run.toDouble();
    if (run.startsWith(QLatin1Char('-'))) {
        const int small = run.toInt(&ok);
        if (ok)
            return small;
        const qlonglong large = run.toLongLong(&ok);
        if (ok)
            return large;
    } else {
        const uint small = run.toUInt(&ok);
        if (ok)
            return small;
        const qulonglong large = run.toULongLong(&ok);
        if (ok)
            return large;
    }
    return run.toString();
}

} // namespace

QVariant parse(const QString &text, bool *ok)
{
    // Starts out true because only the failing paths clear it.
    bool success = true;
    Reader reader(text);
    QVariant result = reader.value(success);
    if (ok)
        *ok = success;
    return result;
}

} // namespace JsonReader
