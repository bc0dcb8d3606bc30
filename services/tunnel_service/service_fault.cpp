/*
 * Finds the fault planted for a command by reading a file in the state folder, matching its first
 * line against a table of kind names and returning that kind with the rest of the file as its
 * text.
 */
#include "service_fault.h"

#include <QDir>
#include <QFile>

#include <array>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kavri::world {

namespace {

constexpr std::array<std::pair<ServiceFault::Kind, std::string_view>, 7> kindNames{{
    {ServiceFault::Kind::Hang, "hang"},
    {ServiceFault::Kind::Fail, "fail"},
    {ServiceFault::Kind::Stderr, "stderr"},
    {ServiceFault::Kind::Silent, "silent"},
    {ServiceFault::Kind::Flood, "flood"},
    {ServiceFault::Kind::Answer, "answer"},
    {ServiceFault::Kind::Noise, "noise"},
}};

} // namespace

std::optional<ServiceFault> ServiceFault::planted(const QString &stateFolder, const QString &command)
{
    const QDir folder(stateFolder);
    // The command's own file comes first, so it wins over the general one; a file that cannot be
    // opened counts as not planted.
    for (const QString &name : {u"fault-"_s + command, u"fault"_s}) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray content = file.readAll();
        const qsizetype lineEnd = content.indexOf('\n');
        const QByteArray kind = (lineEnd < 0 ? content : content.first(lineEnd)).trimmed();
        // "flood", a newline and "4096" give Flood with the text "4096"; without a newline the
        // whole file is the kind and the text is empty.
        const QByteArray text = lineEnd < 0 ? QByteArray() : content.sliced(lineEnd + 1);
        for (const auto &[member, memberName] : kindNames) {
            if (kind == QByteArrayView(memberName.data(), qsizetype(memberName.size())))
                return ServiceFault{member, text};
        }
        throw std::runtime_error("The fault file " + name.toStdString() + " names no known fault.");
    }
    return std::nullopt;
}

} // namespace kavri::world
