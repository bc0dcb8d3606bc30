/*
 * Decides whether a text is a strict dotted IPv4 address by testing each part between the dots.
 */
#include "tunnel/ipv4_literal.h"

namespace kavri {

bool isIPv4Literal(const QString &text)
{
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        // Three digits at most keep the value within 999, so it cannot overflow. "0" passes, "01"
        // does not.
        if (part.isEmpty() || part.size() > 3 || (part.size() > 1 && part.front() == u'0'))
            return false;
        int value = 0;
        for (const QChar c : part) {
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c.unicode() - u'0');
        }
        if (value > 255)
            return false;
    }
    return true;
}

} // namespace kavri
