/*
 * Parses a subset of SVG path data into a painter path. painterPathFromSvg loops over the
 * commands, and a small lambda per segment kind pulls its numbers from PathDataReader and adds to
 * the path. repeated() runs such a lambda again while numbers follow. Arcs take the longest way,
 * since SVG names their end points and flags while the painter wants a bounding box and angles;
 * addArc converts between the two.
 */
#include "ui/svg_path.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <functional>

namespace kavri {

namespace {

// Cuts path data into commands and numbers, moving forward only. A failed read can leave the
// position inside a token, so the whole parse has to be given up after one.
class PathDataReader
{
public:
    explicit PathDataReader(QStringView data) : m_data(data) {}

    bool atEnd()
    {
        skipSeparators();
        return m_position >= m_data.size();
    }

    // Takes any letter; whether it is a known command is for the caller to decide.
    std::optional<QChar> command()
    {
        skipSeparators();
        if (m_position >= m_data.size() || !m_data[m_position].isLetter())
            return std::nullopt;
        return m_data[m_position++];
    }

    bool numberFollows()
    {
        skipSeparators();
        if (m_position >= m_data.size())
            return false;
        const QChar c = m_data[m_position];
        return c.isDigit() || c == u'-' || c == u'+' || c == u'.';
    }

    // Finds the end of the number first, then converts that slice. A sign is accepted only at the
    // start or after the exponent letter, so 10-5 reads as 10 and then -5 without a separator.
    std::optional<qreal> number()
    {
        if (!numberFollows())
            return std::nullopt;
        const qsizetype start = m_position;
        skipSign();
        const qsizetype digits = skipDigits() + (skipIf(u'.') ? skipDigits() : 0);
        if (digits == 0)
            return std::nullopt;
        if (skipIf(u'e') || skipIf(u'E')) {
            skipSign();
            // An exponent letter without digits, as in 2e, makes the number unreadable.
            if (skipDigits() == 0)
                return std::nullopt;
        }
        bool ok = false;
        const qreal value = m_data.sliced(start, m_position - start).toDouble(&ok);
        return ok ? std::optional(value) : std::nullopt;
    }

    std::optional<QPointF> point()
    {
        const std::optional<qreal> x = number();
        const std::optional<qreal> y = x ? number() : std::nullopt;
        return y ? std::optional(QPointF(*x, *y)) : std::nullopt;
    }

private:
    void skipSeparators()
    {
        while (m_position < m_data.size() && (m_data[m_position].isSpace() || m_data[m_position] == u','))
            ++m_position;
    }
    bool skipIf(QChar c)
    {
        if (m_position >= m_data.size() || m_data[m_position] != c)
            return false;
        ++m_position;
        return true;
    }
    void skipSign()
    {
        if (!skipIf(u'-'))
            skipIf(u'+');
    }
    qsizetype skipDigits()
    {
        const qsizetype start = m_position;
        while (m_position < m_data.size() && m_data[m_position].isDigit())
            ++m_position;
        return m_position - start;
    }

    QStringView m_data;
    qsizetype m_position = 0;
};

// The signed angle from u to v in radians, at most half a turn either way, from their cross and
// dot products. It is positive when turning from +x towards +y: (1,0) to (0,1) gives a quarter
// turn.
qreal angleBetween(QPointF u, QPointF v)
{
    return std::atan2(u.x() * v.y() - u.y() * v.x(), u.x() * v.x() + u.y() * v.y());
}

// An elliptical arc from the current point to `end`, given the way SVG gives it, turned into the
// ellipse's centre and angles.
void addArc(QPainterPath &path, qreal rx, qreal ry, bool largeArc, bool sweep, QPointF end)
{
    const QPointF start = path.currentPosition();
    rx = std::abs(rx);
    ry = std::abs(ry);
    // Equal ends do not determine an ellipse, so nothing is drawn. A zero radius would be a
    // divisor below, so it becomes a straight line instead.
    if (start == end)
        return;
    if (rx == 0 || ry == 0) {
        path.lineTo(end);
        return;
    }
    // The start as seen from the midpoint of the two ends. From (0,0) to (4,0) with radii of 1 it
    // is (-2,0) and the excess is 4, so both radii double to 2.
    const QPointF half = (start - end) / 2;
    const qreal excess = half.x() * half.x() / (rx * rx) + half.y() * half.y() / (ry * ry);
    if (excess > 1) { // radii too small to reach: scaled up until they just do
        rx *= std::sqrt(excess);
        ry *= std::sqrt(excess);
    }
    const qreal rx2 = rx * rx, ry2 = ry * ry;
    const qreal x2 = half.x() * half.x(), y2 = half.y() * half.y();
    // For radii that were just scaled up the numerator is 0 in theory but may round below it; the
    // maximum keeps the square root from yielding NaN.
    const qreal root = std::sqrt(std::max(0.0, (rx2 * ry2 - rx2 * y2 - ry2 * x2) / (rx2 * y2 + ry2 * x2)));
    // Two centres fit the same ends and radii, and the flags pick one. From (1,0) to (0,1) with
    // radii of 1, largeArc off and sweep on, root and sign are both 1, so the offset from the
    // midpoint (0.5,0.5) is (-0.5,-0.5) and the centre is (0,0).
    const qreal sign = largeArc == sweep ? -1 : 1;
    const QPointF centreOffset(sign * root * rx * half.y() / ry, -sign * root * ry * half.x() / rx);
    const QPointF centre = centreOffset + (start + end) / 2;

    // Dividing by the radii puts both ends on a unit circle, where their angles can be compared.
    // In the example above they are (1,0) and (0,1), which gives a start of 0 and a sweep of 90
    // degrees.
    const QPointF from((half.x() - centreOffset.x()) / rx, (half.y() - centreOffset.y()) / ry);
    const QPointF to((-half.x() - centreOffset.x()) / rx, (-half.y() - centreOffset.y()) / ry);
    const qreal startAngle = angleBetween(QPointF(1, 0), from);
    qreal sweepAngle = angleBetween(from, to);
    // angleBetween gives the shorter turn. When its direction is not the one sweep asks for, a
    // full turn is added or taken off: +90 degrees with sweep off becomes -270.
    if (!sweep && sweepAngle > 0)
        sweepAngle -= 2 * M_PI;
    else if (sweep && sweepAngle < 0)
        sweepAngle += 2 * M_PI;
    // SVG's angles turn towards +y, which is down; the painter's turn up.
    path.arcTo(QRectF(centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry), -qRadiansToDegrees(startAngle),
               -qRadiansToDegrees(sweepAngle));
    // The painter's arc ends within a rounding error of `end`; the next segment starts at `end`.
    path.lineTo(end);
}

// Runs `segment` once, then again for as long as numbers follow: SVG repeats a command that way.
template<typename Segment>
bool repeated(PathDataReader &reader, Segment segment)
{
    // The first run is unconditional, so a command with no numbers after it fails.
    do {
        if (!segment())
            return false;
    } while (reader.numberFollows());
    return true;
}

} // namespace

// Reads upper-case M, L, H, V, C, A and Z with absolute coordinates. Anything else, lower-case
// commands included, gives no path at all rather than the part read so far. Data with nothing but
// separators gives an empty path, which is not a failure.
std::optional<QPainterPath> painterPathFromSvg(QStringView data)
{
    PathDataReader reader(data);
    QPainterPath path;
    QPointF subpathStart;
    const auto line = [&] {
        const std::optional<QPointF> point = reader.point();
        if (point)
            path.lineTo(*point);
        return point.has_value();
    };
    const auto horizontal = [&] {
        const std::optional<qreal> x = reader.number();
        if (x)
            path.lineTo(*x, path.currentPosition().y());
        return x.has_value();
    };
    const auto vertical = [&] {
        const std::optional<qreal> y = reader.number();
        if (y)
            path.lineTo(path.currentPosition().x(), *y);
        return y.has_value();
    };
    const auto cubic = [&] {
        const std::optional<QPointF> first = reader.point();
        const std::optional<QPointF> second = first ? reader.point() : std::nullopt;
        const std::optional<QPointF> end = second ? reader.point() : std::nullopt;
        // The curve is added only once all three points have been read.
        if (end)
            path.cubicTo(*first, *second, *end);
        return end.has_value();
    };
    const auto arc = [&] {
        const std::optional<QPointF> radii = reader.point();
        const std::optional<qreal> rotation = radii ? reader.number() : std::nullopt;
        const std::optional<qreal> largeArc = rotation ? reader.number() : std::nullopt;
        const std::optional<qreal> sweep = largeArc ? reader.number() : std::nullopt;
        const std::optional<QPointF> end = sweep ? reader.point() : std::nullopt;
        const auto isFlag = [](qreal flag) { return flag == 0 || flag == 1; };
        // addArc handles no tilted ellipses, so a rotation other than 0 is refused instead of
        // being drawn wrongly.
        if (!end || *rotation != 0 || !isFlag(*largeArc) || !isFlag(*sweep))
            return false;
        addArc(path, radii->x(), radii->y(), *largeArc == 1, *sweep == 1, *end);
        return true;
    };

    const std::pair<QChar, std::function<bool()>> repeatable[] = {
        {u'L', line}, {u'H', horizontal}, {u'V', vertical}, {u'C', cubic}, {u'A', arc}};

    bool started = false;
    while (!reader.atEnd()) {
        const std::optional<QChar> command = reader.command();
        // Data that does not open with M ends here, and so do numbers with no command in front of
        // them, such as those after Z.
        if (!command || (!started && *command != u'M'))
            return std::nullopt;
        started = true;
        if (*command == u'M') {
            const std::optional<QPointF> point = reader.point();
            if (!point)
                return std::nullopt;
            path.moveTo(*point);
            // Only the first pair sets the point that Z returns to: M0 0 5 0 5 5 Z draws two lines
            // and closes to (0,0).
            subpathStart = *point;
            // Further pairs after a move are lines.
            if (reader.numberFollows() && !repeated(reader, line))
                return std::nullopt;
        } else if (*command == u'Z') {
            path.closeSubpath();
            path.moveTo(subpathStart); // where the next segment starts, as SVG has it
        } else {
            const auto *segment = std::find_if(std::begin(repeatable), std::end(repeatable),
                                               [&](const auto &entry) { return entry.first == *command; });
            // One command letter may carry several segments: H5 9 draws to x 5 and then to x 9.
            if (segment == std::end(repeatable) || !repeated(reader, segment->second))
                return std::nullopt;
        }
    }
    return path;
}

} // namespace kavri
