#include "command/command_verbs.h"
#include "command_bridge/command_dispatcher.h"

#include "await.h"
#include "model_harness.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kavri;
using namespace kavri::test;

namespace {

QCoro::Task<> runInto(CommandDispatcher *commands, CommandRequest request, std::optional<CommandAnswer> *into)
{
    *into = co_await commands->run(std::move(request));
}

} // namespace

// The dispatcher on its own: what a request meets before the shell attached a model, when the
// attachment ends, and once the dispatcher is going away. The verbs on a real model are driven
// by kavri_world_test.
class CommandDispatcherTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyVerbHasAHandler()
    {
        QStringList verbs;
        for (const CommandVerb &verb : commandVerbs())
            verbs.append(verb.name);
        QCOMPARE(CommandDispatcher::handledVerbs(), verbs);
    }

    void badRequestsAreAnsweredAtOnce_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a request") << QByteArray("hello\n") << u"The line is not a JSON object."_s;
        QTest::newRow("unknown verb") << encodeRequest({u"restart"_s, {}}) << u"There is no verb “restart”."_s;
        QTest::newRow("wrong arguments") << encodeRequest({u"kill-switch"_s, {u"maybe"_s}})
                                         << u"“kill-switch” takes on or off, not “maybe”."_s;
    }
    void badRequestsAreAnsweredAtOnce()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, message);
        CommandDispatcher dispatcher([] {});
        const QByteArray answer = awaitTask(dispatcher.answerLine(line));
        QCOMPARE(std::get<CommandAnswer>(parseAnswer(answer)), CommandAnswer::failure(message));
    }

    void showNeedsNoModel()
    {
        int shown = 0;
        CommandDispatcher dispatcher([&shown] { ++shown; });
        QCOMPARE(awaitTask(dispatcher.run({u"show"_s, {}})), CommandAnswer::success());
        QCOMPARE(shown, 1);
    }

    void aWaitingVerbEndsWithTheDispatcher()
    {
        // The client was started for this request and ends before its model came up.
        auto dispatcher = std::make_unique<CommandDispatcher>([] {});
        std::optional<CommandAnswer> answer;
        runInto(dispatcher.get(), {u"status"_s, {}}, &answer);
        QCoreApplication::processEvents();
        QVERIFY(!answer);
        dispatcher.reset();
        QCOMPARE(answer, CommandAnswer::failure(u"Kavri VPN is closing."_s));
    }

    void aVerbWaitingOnAModelEndsWithTheAttachment_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("detached") << false;
        QTest::newRow("another model attached") << true;
    }
    void aVerbWaitingOnAModelEndsWithTheAttachment()
    {
        QFETCH(bool, replaced);
        // Neither model has started: a status waits for the start-up of the first.
        ModelHarness first;
        ModelHarness second;
        CommandDispatcher dispatcher([] {});
        dispatcher.attach(*first.model);
        std::optional<CommandAnswer> answer;
        runInto(&dispatcher, {u"status"_s, {}}, &answer);
        QCoreApplication::processEvents();
        QVERIFY(!answer);
        if (replaced)
            dispatcher.attach(*second.model);
        else
            dispatcher.detach();
        QCOMPARE(answer, CommandAnswer::failure(u"Kavri VPN is closing."_s));
    }
};

QTEST_GUILESS_MAIN(CommandDispatcherTest)
#include "command_dispatcher_test.moc"
