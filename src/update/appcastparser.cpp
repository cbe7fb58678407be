/*
 * Reads an appcast as it streams in and keeps what its first item says. AppcastUpdater calls
 * clear() before each download hop, passes each received chunk to addData(), and calls parse()
 * once the reply has finished. The reader and m_currentElement carry state between these calls, so
 * text is filed under the element that started most recently. Only an enclosure whose kh:platform
 * passes UpdatePlatform::RunsOnPlatform fills the enclosure fields.
 */
#include "update/appcastparser.h"

#include "update/updateplatform.h"

namespace
{

constexpr char ItemElement[] = "item";
constexpr char EnclosureElement[] = "enclosure";
constexpr char TitleElement[] = "title";
constexpr char LinkElement[] = "link";
constexpr char ReleaseNotesElement[] = "releaseNotes";
constexpr char PubDateElement[] = "pubDate";
constexpr char PlatformAttribute[] = "kh:platform";
constexpr char UrlAttribute[] = "url";
constexpr char SparkleVersionAttribute[] = "sparkle:version";
constexpr char KhVersionAttribute[] = "kh:version";
constexpr char LengthAttribute[] = "length";
constexpr char TypeAttribute[] = "type";

} // namespace

// Resets the reader and the collected item so that a new download, such as a redirect hop or a
// later check, starts from an empty document.
void AppcastParser::clear()
{
    m_reader.clear();
    m_currentElement.clear();
    m_item = AppcastItem();
    m_errorLine = 0;
    m_errorText.clear();
}

void AppcastParser::addData(const QByteArray &data)
{
    m_reader.addData(data);
}

void AppcastParser::readEnclosure()
{
    // An enclosure without a kh:platform attribute, or for another platform, is skipped entirely.
    // A later matching enclosure overwrites only the fields whose attributes it carries.
    const QXmlStreamAttributes attributes = m_reader.attributes();
    if (!attributes.hasAttribute(QLatin1String(PlatformAttribute)))
        return;
    const QString platform = attributes.value(QLatin1String(PlatformAttribute)).toString();
    if (!UpdatePlatform::RunsOnPlatform(platform))
        return;
    m_item.enclosurePlatform = platform;
    if (attributes.hasAttribute(QLatin1String(UrlAttribute)))
        m_item.enclosureUrl = attributes.value(QLatin1String(UrlAttribute)).toString();
    const QString sparkleVersion = attributes.value(QLatin1String(SparkleVersionAttribute)).toString();
    if (!sparkleVersion.isEmpty())
        m_item.enclosureVersion = sparkleVersion;
    // kh:version is read after sparkle:version, so it wins when both are set. For example,
    // sparkle:version="5" with kh:version="1.5" leaves "1.5".
    const QString khVersion = attributes.value(QLatin1String(KhVersionAttribute)).toString();
    if (!khVersion.isEmpty())
        m_item.enclosureVersion = khVersion;
    if (attributes.hasAttribute(QLatin1String(LengthAttribute)))
        m_item.enclosureLength = attributes.value(QLatin1String(LengthAttribute)).toLongLong();
    if (attributes.hasAttribute(QLatin1String(TypeAttribute)))
        m_item.enclosureType = attributes.value(QLatin1String(TypeAttribute)).toString();
}

AppcastParser::Result AppcastParser::parse()
{
    while (!m_reader.atEnd()) {
        m_reader.readNext();
        if (m_reader.isStartElement()) {
            m_currentElement = m_reader.name().toString();
            if (m_currentElement == QLatin1String(EnclosureElement))
                readEnclosure();
        } else if (m_reader.isCharacters() && !m_reader.isWhitespace()) {
            // Text is appended rather than assigned because the reader may hand one element's text
            // over in several pieces.
            const QString text = m_reader.text().toString();
            if (m_currentElement == QLatin1String(TitleElement))
                m_item.title += text;
            else if (m_currentElement == QLatin1String(LinkElement))
                m_item.link += text;
            else if (m_currentElement == QLatin1String(ReleaseNotesElement))
                m_item.releaseNotes += text;
            else if (m_currentElement == QLatin1String(PubDateElement))
                m_item.pubDate += text;
        } else if (m_reader.isEndElement() && m_reader.name() == QLatin1String(ItemElement)) {
            // Stops at the first closing item tag, so any later items in the feed are never read.
            return Result::Item;
        }
    }
    // A premature end only means the document was cut short. It counts as NoItem, for example for
    // a body that stops before any item closes, and not as a parse error.
    if (m_reader.hasError() && m_reader.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
        m_errorLine = m_reader.lineNumber();
        m_errorText = m_reader.errorString();
        return Result::Error;
    }
    return Result::NoItem;
}
