/*
 * Builds the leak check card from the model's state and offers its rows as variant maps that QML
 * can read by key.
 */
#include "screens/connection/leak_check_card.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace kavri {

QVariantList LeakCheckCard::rowList() const
{
    QVariantList list;
    for (const Row &row : rows)
        list.append(QVariantMap{
            {u"name"_s, row.name}, {u"verdict"_s, row.verdict}, {u"passed"_s, row.passed}, {u"seen"_s, row.seen}});
    return list;
}

LeakCheckCard LeakCheckCard::of(const VpnModelState &state, qint64 now)
{
    LeakCheckCard card;
    // A check that runs keeps its rows on show, even if the verification lapses meanwhile.
    card.available = state.isProtected(now) || state.leakChecking;
    card.enabled = state.canCheckLeaks(now);
    card.label = state.leakChecking ? u"Checking for leaks…"_s : u"Check for leaks"_s;
    // Returning before the rows are copied takes earlier results off the card once protection has
    // ended and no check runs, while the state keeps its own rows.
    if (!card.available)
        return card;
    for (const LeakRow &row : state.leakRows)
        card.rows.append({row.name, row.passed ? u"Passed"_s : u"Failed"_s, row.passed, row.seen});
    return card;
}

} // namespace kavri
