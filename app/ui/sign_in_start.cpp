/*
 * Switches the start at sign-in by writing or deleting one desktop entry. on() looks at the disk
 * on each call instead of keeping a flag, so nothing here can disagree with the file. entryText
 * builds the file's content and relies on execArgument to make the program path fit the Exec line.
 */
#include "ui/sign_in_start.h"

#include <files/atomic_file_writer.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace kavri {

using namespace Qt::StringLiterals;

SignInStart::SignInStart(std::optional<QString> entryPath, QString program, QObject *parent)
    : QObject(parent), m_entryPath(std::move(entryPath)), m_program(std::move(program))
{}

bool SignInStart::on() const
{
    return m_entryPath && QFileInfo::exists(*m_entryPath);
}

void SignInStart::change(bool on)
{
    if (!m_entryPath)
        return;
    const QString &path = *m_entryPath;
    // An entry that is already gone counts as switched off, so only a file that is still there
    // after the removal is a problem.
    bool done = false;
    if (on)
        done = QDir().mkpath(QFileInfo(path).path()) && files::replaceFileAtomically(path, entryText(m_program), 0644);
    else
        done = QFile::remove(path) || !QFileInfo::exists(path);
    m_problem = done ? QString()
                     : (on ? u"Kavri VPN could not be set to start when you sign in."_s
                           : u"Kavri VPN could not stop starting when you sign in."_s);
    // Emitted after a failure too, so that a bound switch reads on() again and shows what is
    // really on disk.
    Q_EMIT changed();
}

// Two layers, quoting first and string escaping second. A path with a space only gains quotes; a\b
// is quoted with two backslashes and leaves with four; 50% needs no quotes and becomes 50%%. In
// the second layer the backslash goes first, or the ones that \n, \t and \r bring in would be
// doubled as well.
QString SignInStart::execArgument(const QString &argument)
{
    // The Exec key's reserved characters; inside double quotes ", `, $ and \ take a backslash.
    static const QString reserved = u" \t\n\r\"'\\><~|&;$*?#()`"_s;
    QString text = argument;
    if (std::any_of(argument.begin(), argument.end(), [](QChar c) { return reserved.contains(c); })) {
        text.clear();
        for (const QChar c : argument) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                text += u'\\';
            text += c;
        }
        text = u'"' + text + u'"';
    }
    // Then the rules of any string value: a backslash is written twice, control characters are
    // escaped, and '%' starts a field code.
    return text.replace(u'\\', u"\\\\"_s)
        .replace(u'\n', u"\\n"_s)
        .replace(u'\t', u"\\t"_s)
        .replace(u'\r', u"\\r"_s)
        .replace(u'%', u"%%"_s);
}

QByteArray SignInStart::entryText(const QString &program)
{
    return (u"[Desktop Entry]\nType=Application\nName=Kavri VPN\nComment=Start Kavri VPN in the tray when you sign in\n"
            "Exec="_s +
            execArgument(program) +
            u" --background\nIcon=kavri-vpn\nTerminal=false\nX-GNOME-Autostart-enabled=true\n"_s)
        .toUtf8();
}

} // namespace kavri
