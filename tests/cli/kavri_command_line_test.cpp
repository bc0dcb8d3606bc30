/*
 * Feeds argument lists to `readCommandLine` and checks which of two results comes back: a
 * `CliRequest` to carry out, or a `CliReply` with text to print and an exit code. Each `_data`
 * slot fills a table, and Qt Test runs the slot of the same name once per row. The remaining slots
 * check printed text: the help against `commandVerbs()`, and `answerText` for a status and a leak
 * check. Those two answers are compared character for character, so a change to their wording or
 * spacing has to be made here too.
 */
#include "answer_text.h"
#include "command/command_verbs.h"
#include "kavri_command_line.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kavri;

// `kavri`'s own reading of its arguments, and what it prints for people.
class KavriCommandLineTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void requests_data()
    {
        // Column names and types must match the QFETCH lines in `requests()`; a mismatch shows
        // when the test runs, not when it compiles.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("json");
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QStringList>("verbArguments");

        QTest::newRow("status") << QStringList{u"status"_s} << false << u"status"_s << QStringList();
        // Before the verb `--json` is an option: it sets the flag and does not appear among the
        // verb's arguments.
        QTest::newRow("json status") << QStringList{u"--json"_s, u"status"_s} << true << u"status"_s << QStringList();
        QTest::newRow("connect to a location")
            << QStringList{u"connect"_s, u"eu-west-1"_s} << false << u"connect"_s << QStringList{u"eu-west-1"_s};
        // After the verb everything is its arguments, even what looks like an option.
        QTest::newRow("an argument that starts with a dash")
            << QStringList{u"switch"_s, u"--json"_s} << false << u"switch"_s << QStringList{u"--json"_s};
        QTest::newRow("kill switch") << QStringList{u"--json"_s, u"kill-switch"_s, u"off"_s} << true << u"kill-switch"_s
                                     << QStringList{u"off"_s};
        // The client runs in another folder: a path reaches it whole, read against kavri's.
        QTest::newRow("diagnostics into the working folder")
            << QStringList{u"diagnostics"_s} << false << u"diagnostics"_s << QStringList{u"/home/sam/work"_s};
        // The parent step is resolved too: `../report.tar.gz` lands beside the `work` folder, with
        // no `..` left for the client to interpret.
        QTest::newRow("diagnostics to a relative file")
            << QStringList{u"diagnostics"_s, u"../report.tar.gz"_s} << false << u"diagnostics"_s
            << QStringList{u"/home/sam/report.tar.gz"_s};
        QTest::newRow("diagnostics to a full path") << QStringList{u"diagnostics"_s, u"/tmp/k.tar.gz"_s} << false
                                                    << u"diagnostics"_s << QStringList{u"/tmp/k.tar.gz"_s};
    }
    void requests()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, json);
        QFETCH(QString, verb);
        QFETCH(QStringList, verbArguments);
        // The folder is passed in, so relative paths resolve the same way wherever the test is
        // started.
        const auto read = readCommandLine(arguments, QDir(u"/home/sam/work"_s));
        // QVERIFY leaves the slot on failure, so the `std::get` calls below cannot throw on a
        // `CliReply`.
        QVERIFY(std::holds_alternative<CliRequest>(read));
        QCOMPARE(std::get<CliRequest>(read).json, json);
        QCOMPARE(std::get<CliRequest>(read).request, (CommandRequest{verb, verbArguments}));
    }

    void replies_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says");

        QTest::newRow("help") << QStringList{u"--help"_s} << 0 << u"Usage: kavri [--json] VERB"_s;
        QTest::newRow("help after json") << QStringList{u"--json"_s, u"--help"_s} << 0 << u"Verbs:"_s;
        // Only the start of the number is matched: 0.1 and 0.2 both pass, while a move to 1.0
        // fails this row.
        QTest::newRow("version") << QStringList{u"--version"_s} << 0 << u"kavri 0."_s;
        // Exit code 2 means the command line itself was wrong, unlike the 1 that `exitCodeOf`
        // gives for a command that was refused.
        QTest::newRow("nothing") << QStringList() << 2 << u"Name a verb."_s;
        QTest::newRow("only options") << QStringList{u"--json"_s} << 2 << u"Name a verb."_s;
        // The bad option decides the reply even though a valid verb follows it.
        QTest::newRow("unknown option") << QStringList{u"-j"_s, u"status"_s} << 2 << u"Unknown option “-j”."_s;
        QTest::newRow("unknown verb") << QStringList{u"restart"_s} << 2 << u"Unknown verb “restart”."_s;
        QTest::newRow("verb takes no argument")
            << QStringList{u"status"_s, u"now"_s} << 2 << u"“status” takes no arguments."_s;
        QTest::newRow("missing location") << QStringList{u"switch"_s} << 2 << u"Usage: kavri switch LOCATION"_s;
        QTest::newRow("bad choice") << QStringList{u"kill-switch"_s, u"yes"_s} << 2
                                    << u"“kill-switch” takes on or off, not “yes”."_s;
    }
    void replies()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        // No folder is given, since none of these rows names a path.
        const auto read = readCommandLine(arguments);
        QVERIFY(std::holds_alternative<CliReply>(read));
        const CliReply &reply = std::get<CliReply>(read);
        QCOMPARE(reply.exitCode, exitCode);
        // Looks for a part of the text only, so a row survives edits elsewhere in the reply; a
        // failure prints the whole reply.
        QVERIFY2(reply.text.contains(says), qPrintable(reply.text));
        if (exitCode == 2)
            QVERIFY(reply.text.endsWith(u"Try “kavri --help”.\n"_s));
    }

    void helpNamesEveryVerb()
    {
        const QString help = cliHelpText();
        for (const CommandVerb &verb : commandVerbs()) {
            // A verb without a synopsis is used bare, or the search below would demand two spaces
            // after it. The space that ends the search keeps a verb from matching the start of a
            // longer one.
            const QString call = verb.synopsis.isEmpty() ? verb.name : verb.name + u' ' + verb.synopsis;
            // The bash completion reads the verbs from these lines.
            QVERIFY2(help.contains(u"\n  "_s + call + u' '), qPrintable(call));
        }
    }

    void statusForPeople()
    {
        // A null `killSwitch` must print as unknown, not as off. The empty `apps` list is left out
        // of the Bypass line, and the empty `message` adds no line.
        const QJsonObject status{
            {u"phase"_s, u"connected"_s},
            {u"signedIn"_s, true},
            {u"protected"_s, true},
            {u"location"_s, QJsonObject{{u"id"_s, u"eu-west-1"_s}, {u"name"_s, u"Frankfurt"_s}}},
            {u"verifiedExit"_s, QJsonObject{{u"address"_s, u"203.0.113.7"_s}, {u"at"_s, u"2026-12-31T19:00:05Z"_s}}},
            {u"killSwitch"_s, QJsonValue()},
            {u"bypass"_s, QJsonObject{{u"networks"_s, QJsonArray{u"192.0.2.0/24"_s}}, {u"apps"_s, QJsonArray()}}},
            {u"allowance"_s, QJsonObject{{u"used"_s, 1.5e9}, {u"allowance"_s, 5e9}, {u"expires"_s, 1798761600}}},
            {u"message"_s, QString()},
        };
        // Sizes are in GiB with one decimal: 1.5e9 / 1073741824 = 1.397, printed as 1.4, and 5e9
        // gives 4.657, printed as 4.7. `expires` counts seconds since 1970, and 1798761600 is the
        // first midnight of 2027 in UTC.
        QCOMPARE(answerText(u"status"_s, status),
                 u"Status:        Connected and verified\n"
                 u"Location:      Frankfurt (eu-west-1)\n"
                 u"Verified exit: 203.0.113.7 at 2026-12-31 19:00:05 UTC\n"
                 u"Kill switch:   unknown\n"
                 u"Bypass:        networks 192.0.2.0/24\n"
                 u"Allowance:     1.4 GiB of 4.7 GiB used, until 2027-01-01 00:00 UTC\n"_s);
    }

    // A leak check that ran but found a leak must fail a script, as a refusal does.
    void exitCodes_data()
    {
        QTest::addColumn<CommandAnswer>("answer");
        QTest::addColumn<int>("exitCode");
        // This answer has no `passed` field, and its absence must not be read as false.
        QTest::newRow("carried out") << CommandAnswer::success() << 0;
        QTest::newRow("refused") << CommandAnswer::failure(u"Sign in first."_s) << 1;
        QTest::newRow("check passed") << CommandAnswer::success({{u"passed"_s, true}}) << 0;
        QTest::newRow("check found a leak") << CommandAnswer::success({{u"passed"_s, false}}) << 1;
    }
    void exitCodes()
    {
        QFETCH(CommandAnswer, answer);
        QFETCH(int, exitCode);
        QCOMPARE(exitCodeOf(answer), exitCode);
    }

    void leakCheckForPeople()
    {
        const QJsonObject result{
            {u"passed"_s, false},
            {u"rows"_s,
             QJsonArray{QJsonObject{{u"name"_s, u"IPv4 exit"_s}, {u"passed"_s, true}, {u"seen"_s, u"Left as 1"_s}},
                        QJsonObject{{u"name"_s, u"DNS"_s}, {u"passed"_s, false}, {u"seen"_s, u"Resolved by 2"_s}}}},
        };
        // The names are padded to 13 characters so that the verdicts line up: four spaces after
        // `IPv4 exit`, ten after `DNS`.
        QCOMPARE(answerText(u"check"_s, result),
                 u"IPv4 exit    Passed  Left as 1\nDNS          Failed  Resolved by 2\n"_s);
    }
};

QTEST_GUILESS_MAIN(KavriCommandLineTest)
#include "kavri_command_line_test.moc"
