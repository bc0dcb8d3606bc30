/*
 * Builds a self-contained HTML page from the session and device records of one account, or a short
 * notice when there is no session. The account comes from the session given to render, and the two
 * table methods turn its JSON records into rows. The row and table helpers insert cells as they
 * are, so outside text has to be escaped before it reaches them.
 */
#include "sessions_page.h"

#include <QDateTime>
#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace kavri::service {

namespace {

// A value that is not a string, or is missing, gives an empty cell.
QString text(const QJsonValue &value)
{
    return value.toString().toHtmlEscaped();
}

// Takes seconds since 1970, so 86400 shows as "1970-01-02 00:00 UTC".
QString when(const QJsonValue &seconds)
{
    return QDateTime::fromSecsSinceEpoch(qint64(seconds.toDouble()), Qt::UTC).toString(u"yyyy-MM-dd HH:mm 'UTC'"_s);
}

QString row(const QStringList &cells)
{
    return u"<tr><td>"_s + cells.join(u"</td><td>"_s) + u"</td></tr>\n"_s;
}

QString table(const QStringList &headings, const QString &rows)
{
    return u"<table>\n<tr><th>"_s + headings.join(u"</th><th>"_s) + u"</th></tr>\n"_s + rows + u"</table>\n"_s;
}

} // namespace

HttpResponse SessionsPage::render(const std::optional<QJsonObject> &session) const
{
    QString body;
    if (session) {
        const QString accountId = session->value(u"account_id"_s).toString();
        // One arg call with all three values fills the places in a single pass. Chained calls
        // would also replace a "%2" that happens to stand in an email or a device name.
        body =
            u"<p>Signed in as <strong>%1</strong></p>\n<h2 id=\"sessions\">Sessions</h2>\n%2<h2 id=\"devices\">Devices</h2>\n%3"_s
                .arg(text(m_world.account(accountId).value(u"email"_s)),
                     sessionsTable(accountId, session->value(u"id"_s).toString()), devicesTable(accountId));
    } else {
        body = u"<p>This browser is not signed in. Sessions and devices are listed here for a browser that "
               "holds the account’s session.</p>\n"_s;
    }
    HttpResponse response;
    response.addHeader("Content-Type", "text/html; charset=utf-8");
    // Scripts and outside resources are blocked; the inline style block below needs the one
    // exception.
    response.addHeader("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
    response.addHeader("Cache-Control", "no-store");
    response.body =
        (u"<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Kavri VPN account</title>\n"
         "<style>body{font-family:sans-serif;margin:2em}td,th{padding:.3em 1em;text-align:left}</style>"
         "</head>\n<body>\n<h1>Kavri VPN account</h1>\n"_s +
         body + u"</body></html>\n"_s)
            .toUtf8();
    return response;
}

QString SessionsPage::sessionsTable(const QString &accountId, const QString &currentSession) const
{
    QString rows;
    for (const QJsonValue &value : m_world.sessionsOf(accountId)) {
        const QJsonObject session = value.toObject();
        // Ended is tested first, so an ended session is never shown as active, even when its id is
        // the current one.
        const QString state = session.value(u"ended"_s).toBool()  ? u"Ended"_s
            : session.value(u"id"_s).toString() == currentSession ? u"Active (this browser)"_s
                                                                  : u"Active"_s;
        rows += row({text(session.value(u"id"_s)), when(session.value(u"issued_at"_s)), state});
    }
    return table({u"Session"_s, u"Started"_s, u"State"_s}, rows);
}

QString SessionsPage::devicesTable(const QString &accountId) const
{
    QString rows;
    for (const QJsonValue &value : m_world.devicesOf(accountId)) {
        const QJsonObject device = value.toObject();
        // A null and a missing time both mean the device was not removed.
        const QJsonValue revoked = device.value(u"revoked_at"_s);
        rows += row({text(device.value(u"name"_s)), when(device.value(u"created_at"_s)),
                     revoked.isNull() || revoked.isUndefined() ? u"Active"_s : u"Removed "_s + when(revoked)});
    }
    return table({u"Device"_s, u"Registered"_s, u"State"_s}, rows);
}

} // namespace kavri::service
