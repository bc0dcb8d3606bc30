/*
 * Keeps the light or dark choice as one UTF-8 word in a file: themeModeName() supplies the word
 * that saveThemeMode() writes, and readThemeMode() looks for the same word.
 */
#include "ui/theme_mode.h"

#include <files/atomic_file_writer.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace kavri {

ThemeMode readThemeMode(const std::optional<QString> &appearanceFile)
{
    if (!appearanceFile)
        return ThemeMode::Light;
    QFile file(*appearanceFile);
    if (!file.open(QIODevice::ReadOnly))
        return ThemeMode::Light;
    const QByteArray bytes = file.readAll();
    // readAll() also returns when it fails partway, with the bytes it got, so the error needs its
    // own check.
    if (file.error() != QFileDevice::NoError)
        return ThemeMode::Light;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return ThemeMode::Light;
    // "dark\n" still counts as dark thanks to the trimming; "Dark" is light, as the comparison is
    // case-sensitive.
    return text.trimmed() == u"dark"_s ? ThemeMode::Dark : ThemeMode::Light;
}

bool saveThemeMode(const QString &appearanceFile, ThemeMode mode)
{
    if (!QDir().mkpath(QFileInfo(appearanceFile).absolutePath()))
        return false;
    return files::replaceFileAtomically(appearanceFile, themeModeName(mode).toUtf8(), 0644);
}

QString themeModeName(ThemeMode mode)
{
    return mode == ThemeMode::Dark ? u"dark"_s : u"light"_s;
}

} // namespace kavri
