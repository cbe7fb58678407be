#include "passwords/webautofill.h"

#include "passwords/autofill.h"
#include "shell/linkpolicy.h"

#include <QWebEnginePage>

WebAutoFill::WebAutoFill(QWebEnginePage *page, AutoFill *autoFill) : m_page(page), m_autoFill(autoFill) {}

AutoFill *WebAutoFill::autoFill() const
{
    return m_autoFill;
}

void WebAutoFill::formSubmitted(const QString &frameUrl, const QString &username, const QString &password,
                                const QByteArray &data)
{
    // The capture script reports only forms with a password; anything else is not a login.
    if (!m_autoFill || !m_page || password.isEmpty())
        return;
    const QUrl url(frameUrl, QUrl::TolerantMode);
    // A page saves logins for its own server only, never plants one for another.
    if (!url.isValid() || !LinkPolicy::isSameOrigin(url, m_page->url())) {
        qWarning("Ignored a login reported for another site than the page's own");
        return;
    }
    m_autoFill->saveForm(url, SubmittedForm{username, password, data});
}
