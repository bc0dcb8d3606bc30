/*
 * Checks the line protocol between the command client and the application, along with two checks
 * used beside it. Requests and answers are each one JSON object ended by a line break, and parsing
 * gives either the parsed object or a ProtocolError. Whether the arguments suit a verb is judged
 * separately, after parsing, by argumentProblem. The last test changes the permissions of a
 * temporary folder step by step and asks runtimeFolderProblem about each state.
 */
#include "command/command_protocol.h"
#include "command/command_verbs.h"
#include "command/runtime_socket.h"

#include "temp_folder.h"

#include <QFile>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kavri;

namespace {

// One line of JSON written with single quotes, which need no escapes here.
QByteArray jsonLine(QByteArray text)
{
    // Every single quote is turned into a double quote, so the sample texts cannot hold an
    // apostrophe of their own. The line break is added here because the parser refuses a request
    // without one.
    return text.replace('\'', '"') + '\n';
}

} // namespace

// The request and answer lines as both ends read them, with their bounds; the verbs' argument
// checks; the runtime folder's privacy check.
class CommandProtocolTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void requests_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QStringList>("arguments");

        QTest::newRow("no arguments") << jsonLine("{'verb':'status','arguments':[]}") << true << u"status"_s
                                      << QStringList();
        // JSON objects have no key order, so a sender may write the arguments before the verb.
        QTest::newRow("one argument, keys in any order") << jsonLine("{'arguments':['eu-west-1'],'verb':'connect'}")
                                                         << true << u"connect"_s << QStringList{u"eu-west-1"_s};
        // Only the final line break is cut off. The JSON is that of the first row, so the missing
        // end of line alone makes it invalid.
        QTest::newRow("no line break") << jsonLine("{'verb':'status','arguments':[]}").chopped(1) << false << QString()
                                       << QStringList();
        // What follows the first line break is not ignored: a valid request with more text after
        // it is refused as a whole.
        QTest::newRow("two lines") << jsonLine("{'verb':'status','arguments':[]}") + "{}\n"
                                   << false << QString() << QStringList();
        QTest::newRow("not JSON") << QByteArray("status\n") << false << QString() << QStringList();
        QTest::newRow("a list") << jsonLine("['status']") << false << QString() << QStringList();
        // Unknown keys are refused rather than skipped, so adding a key to the protocol also means
        // changing the parser.
        QTest::newRow("extra key") << jsonLine("{'verb':'status','arguments':[],'as':'root'}") << false << QString()
                                   << QStringList();
        QTest::newRow("no arguments key") << jsonLine("{'verb':'status'}") << false << QString() << QStringList();
        QTest::newRow("verb not a text") << jsonLine("{'verb':1,'arguments':[]}") << false << QString()
                                         << QStringList();
        QTest::newRow("empty verb") << jsonLine("{'verb':'','arguments':[]}") << false << QString() << QStringList();
        QTest::newRow("argument not a text")
            << jsonLine("{'verb':'connect','arguments':[7]}") << false << QString() << QStringList();
        QTest::newRow("too many arguments")
            << jsonLine("{'verb':'x','arguments':['1','2','3','4','5']}") << false << QString() << QStringList();
        // One character over the bound, the shortest argument that has to be refused for its
        // length.
        const QByteArray longArgument(maxArgumentLength + 1, 'a');
        QTest::newRow("argument too long") << jsonLine("{'verb':'connect','arguments':['" + longArgument + "']}")
                                           << false << QString() << QStringList();
        // Spaces after the object are legal JSON, so the length is the only thing wrong. The
        // padding alone is maxRequestBytes long, which puts the line over the bound however short
        // the object is.
        QTest::newRow("line too long") << jsonLine("{'verb':'status','arguments':[]}" +
                                                   QByteArray(maxRequestBytes, ' '))
                                       << false << QString() << QStringList();
    }
    void requests()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, valid);
        const auto parsed = parseRequest(line);
        QCOMPARE(std::holds_alternative<CommandRequest>(parsed), valid);
        // The verb and arguments of the invalid rows are only placeholders, so the test returns
        // before comparing them. A refusal must still give a reason.
        if (!valid) {
            QVERIFY(!std::get<ProtocolError>(parsed).reason.isEmpty());
            return;
        }
        QFETCH(QString, verb);
        QFETCH(QStringList, arguments);
        QCOMPARE(std::get<CommandRequest>(parsed), (CommandRequest{verb, arguments}));
    }

    void requestsAndAnswersRoundTrip()
    {
        // Texts a user may type, quotes and line breaks included, stay one line.
        const CommandRequest request{u"switch"_s, {u"a \"b\"\nc ü"_s}};
        const QByteArray line = encodeRequest(request);
        // The argument contains a line break of its own. A count of one shows that it was escaped
        // and that the only raw break is the one ending the line.
        QCOMPARE(line.count('\n'), 1);
        QCOMPARE(std::get<CommandRequest>(parseRequest(line)), request);

        // Covers a success with entries, a success without any and a failure whose message spans
        // two lines.
        for (const CommandAnswer &answer :
             {CommandAnswer::success({{u"phase"_s, u"connected"_s}}), CommandAnswer::success(),
              CommandAnswer::failure(u"The VPN could not\nreconnect."_s)}) {
            QCOMPARE(std::get<CommandAnswer>(parseAnswer(encodeAnswer(answer))), answer);
        }
    }

    void malformedAnswers_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("ok missing") << jsonLine("{'result':{}}");
        // The text 'true' is not converted to a truth value.
        QTest::newRow("ok not a truth value") << jsonLine("{'ok':'true','result':{}}");
        // A success has to carry a result even when it is empty. CommandAnswer::success() survives
        // the round trip above, so the encoder must write the empty object too.
        QTest::newRow("success without result") << jsonLine("{'ok':true}");
        QTest::newRow("failure without message") << jsonLine("{'ok':false}");
        QTest::newRow("failure with an empty message") << jsonLine("{'ok':false,'message':''}");
        QTest::newRow("extra key") << jsonLine("{'ok':true,'result':{},'message':'x'}");
        // The filler by itself is maxAnswerBytes long, so the keys around it push the line over
        // the bound.
        QTest::newRow("too long") << jsonLine("{'ok':true,'result':{'x':'" + QByteArray(maxAnswerBytes, 'x') + "'}}");
    }
    void malformedAnswers()
    {
        QFETCH(QByteArray, line);
        QVERIFY(std::holds_alternative<ProtocolError>(parseAnswer(line)));
    }

    void verbArguments_data()
    {
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("fits");

        QTest::newRow("status") << u"status"_s << QStringList() << true;
        QTest::newRow("status with an argument") << u"status"_s << QStringList{u"x"_s} << false;
        QTest::newRow("connect anywhere") << u"connect"_s << QStringList() << true;
        QTest::newRow("connect to a location") << u"connect"_s << QStringList{u"eu-west-1"_s} << true;
        QTest::newRow("connect to two") << u"connect"_s << QStringList{u"a"_s, u"b"_s} << false;
        // An empty name is not read as a missing one: connect with no argument fits, connect with
        // an empty argument does not.
        QTest::newRow("connect to an empty name") << u"connect"_s << QStringList{QString()} << false;
        QTest::newRow("switch needs a location") << u"switch"_s << QStringList() << false;
        QTest::newRow("kill switch on") << u"kill-switch"_s << QStringList{u"on"_s} << true;
        QTest::newRow("kill switch off") << u"kill-switch"_s << QStringList{u"off"_s} << true;
        QTest::newRow("kill switch maybe") << u"kill-switch"_s << QStringList{u"maybe"_s} << false;
        // The choices are matched with case, so On is not on.
        QTest::newRow("kill switch On") << u"kill-switch"_s << QStringList{u"On"_s} << false;
    }
    void verbArguments()
    {
        QFETCH(QString, verb);
        QFETCH(QStringList, arguments);
        QFETCH(bool, fits);
        const CommandVerb *found = findCommandVerb(verb);
        // findCommandVerb returns a pointer that is dereferenced below, so a verb missing from the
        // table must end the test here.
        QVERIFY(found);
        const std::optional<QString> problem = argumentProblem(*found, arguments);
        // A problem is expected exactly when the row does not fit. If the check fails, the problem
        // text is printed, or "fits" when there was none.
        QVERIFY2(problem.has_value() != fits, qPrintable(problem.value_or(u"fits"_s)));
    }

    void runtimeFolderMustBePrivate()
    {
        test::TempFolder folder;
        // Sets the mode explicitly, so the result does not depend on the permissions the folder
        // was created with.
        QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QCOMPARE(runtimeFolderProblem(folder.path()), std::nullopt);
        // Adds read and search rights for the group but no write right. That is already enough for
        // the folder to be refused.
        QVERIFY(QFile::setPermissions(folder.path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                          QFile::ExeGroup));
        QVERIFY(runtimeFolderProblem(folder.path()));
        QVERIFY(runtimeFolderProblem(folder.filePath(u"missing"_s)));
        QVERIFY(runtimeFolderProblem(QString()));
        QVERIFY(QFile::link(folder.path(), folder.filePath(u"../kavri-runtime-link"_s)));
        // A link is not the folder itself: whoever owns the link could point it elsewhere.
        QVERIFY(runtimeFolderProblem(folder.filePath(u"../kavri-runtime-link"_s)));
        // The link lies beside the folder, not inside it, so removing the folder would leave it
        // behind. Removing a link does not touch its target.
        QFile::remove(folder.filePath(u"../kavri-runtime-link"_s));
    }
};

QTEST_GUILESS_MAIN(CommandProtocolTest)
#include "command_protocol_test.moc"
