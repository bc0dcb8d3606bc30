// account-store: keeps the session, the device keys and the bypass selections of the signed-in
// user, and answers a few local queries. Run as `account-store -Action A -Beta`, with the input
// on standard input; answers one JSON object on standard output and exits 0, or explains on
// standard error and exits non-zero.

#include "store_actions.h"
#include "store_failure.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QStringDecoder>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace kavri::store;

namespace {

QString actionFrom(const QStringList &arguments)
{
    QString action;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == u"-Action"_s && i + 1 < arguments.size() && action.isEmpty())
            action = arguments[++i];
        else if (arguments[i] != u"-Beta"_s)
            throw StoreFailure(ExitCode::Usage, u"usage: account-store -Action ACTION -Beta"_s);
    }
    if (action.isEmpty())
        throw StoreFailure(ExitCode::Usage, u"usage: account-store -Action ACTION -Beta"_s);
    return action;
}

QString readInput()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        throw StoreFailure(ExitCode::BadInput, u"Could not read standard input."_s);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(in.readAll());
    if (decoder.hasError())
        throw StoreFailure(ExitCode::BadInput, u"The input is not valid UTF-8."_s);
    // One line ending typed after the value by hand is not part of it.
    if (text.endsWith(u'\n'))
        text.chop(text.endsWith(u"\r\n"_s) ? 2 : 1);
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    try {
        const QString action = actionFrom(app.arguments());
        const StoreActions actions(QProcessEnvironment::systemEnvironment());
        const QByteArray answer = QJsonDocument(actions.run(action, readInput())).toJson(QJsonDocument::Compact);
        std::fwrite(answer.constData(), 1, size_t(answer.size()), stdout);
        std::fputc('\n', stdout);
        return std::fflush(stdout) == 0 ? 0 : int(ExitCode::Storage);
    } catch (const StoreFailure &failure) {
        std::fprintf(stderr, "account-store: %s\n", failure.message().toUtf8().constData());
        return int(failure.code());
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "account-store: %s\n", failure.what());
        return int(ExitCode::Storage);
    }
}
