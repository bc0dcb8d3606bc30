/*
 * Keeps the newest bytes by dropping from the front; m_cut, once set, stays set.
 */
#include "tunnel/output_tail.h"

namespace kavri {

void OutputTail::append(const QByteArray &bytes)
{
    m_bytes += bytes;
    if (m_bytes.size() > m_limit) {
        m_bytes.remove(0, m_bytes.size() - m_limit);
        m_cut = true;
    }
}

QString OutputTail::text() const
{
    const QString whole = QString::fromUtf8(m_bytes).trimmed();
    // With no line end left, lastIndexOf gives -1 and the slice starts at 0.
    return m_cut ? whole.sliced(whole.lastIndexOf(u'\n') + 1).trimmed() : whole;
}

} // namespace kavri
