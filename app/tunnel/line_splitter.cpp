/*
 * Joins the pieces of a line across chunks through m_partial, so chunks must be fed in stream
 * order and finish called last. Once m_overflowed is set, both return no lines.
 */
#include "tunnel/line_splitter.h"

namespace kavri {

QByteArrayList LineSplitter::feed(QByteArrayView chunk)
{
    QByteArrayList lines;
    if (m_overflowed)
        return lines;
    qsizetype start = 0;
    // An empty chunk leaves the flag set, so "a\r", "" and "\nb" still yield "a" once, with the
    // "\n" skipped by start = 1.
    if (m_afterCarriageReturn && !chunk.isEmpty()) {
        m_afterCarriageReturn = false;
        if (chunk.front() == '\n')
            start = 1;
    }
    for (qsizetype i = start; i < chunk.size(); ++i) {
        const char c = chunk[i];
        if (c != '\n' && c != '\r')
            continue;
        m_partial.append(chunk.sliced(start, i - start));
        lines.append(std::exchange(m_partial, {}));
        if (c == '\r') {
            if (i + 1 == chunk.size())
                m_afterCarriageReturn = true;
            else if (chunk[i + 1] == '\n')
                ++i;
        }
        start = i + 1;
    }
    m_partial.append(chunk.sliced(start));
    if (m_partial.size() > m_maxLineLength) {
        m_overflowed = true;
        m_partial.clear();
    }
    return lines;
}

QByteArrayList LineSplitter::finish()
{
    if (m_overflowed || m_partial.isEmpty())
        return {};
    return {std::exchange(m_partial, {})};
}

} // namespace kavri
