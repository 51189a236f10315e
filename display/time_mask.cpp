/*
 * Turns a user's picture mask into a Qt date format and formats timestamps with it.
 * TimeMaskToQtFormat walks the mask once, replacing runs of known letters and gathering the rest
 * as literals. TTimestampClock keeps the translated mask together with the last text, so FormatAt
 * translates again when the mask changes and formats again when the time key changes. Today has a
 * key and text of its own, so the two caches do not disturb each other.
 */
#include "display/time_mask.h"

#include "text/text_codec.h"

#include <QDateTime>
#include <QLocale>

namespace {

// An empty literal must give nothing, because Qt reads a bare pair of quotes as an apostrophe.
// Quotes inside are doubled: it's becomes 'it''s'.
QString Quote(const QString& literal) {
    if (literal.isEmpty())
        return {};
    QString q = literal;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

int RunLength(const QString& m, int i) {
    QChar c = m[i].toLower();
    int n = 0;
    while (i + n < m.size() && m[i + n].toLower() == c)
        ++n;
    return n;
}

// Asked about the whole mask before the walk, since the marker usually stands behind the hour it
// affects.
bool HasAmPm(const QString& m) {
    QString l = m.toLower();
    return l.contains(QLatin1String("am/pm")) || l.contains(QLatin1String("a/p")) ||
           l.contains(QLatin1String("ampm"));
}

} // namespace

QString TimeMaskToQtFormat(const std::string& maskBytes) {
    const QString m = ToQt(maskBytes);
    const QLocale loc = QLocale::system();
    const bool twelve = HasAmPm(m);
    QString out;
    // Adjacent literals are joined before quoting: 'a' and 'b' quoted one by one would give
    // 'a''b', which shows an apostrophe between them.
    QString literal; // pending literal letters, quoted in one go
    auto flush = [&] {
        out += Quote(literal);
        literal.clear();
    };
    QChar lastToken;
    int i = 0;
    while (i < m.size()) {
        QChar ch = m[i];
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            int end = m.indexOf(ch, i + 1);
            // An unclosed quote runs to the end of the mask; i then passes m.size() and the loop
            // ends.
            if (end < 0)
                end = m.size();
            literal += m.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (!ch.isLetter()) {
            flush();
            out += ch;
            ++i;
            continue;
        }
        QChar token = ch.toUpper();
        // Separators and quoted text leave lastToken alone, so the colon in "hh:mm" does not hide
        // the hour. Once the minute is taken lastToken is N, and a later m is a month again.
        if (token == QLatin1Char('M') && lastToken == QLatin1Char('H'))
            token = QLatin1Char('N');
        lastToken = token;
        const int n = RunLength(m, i);
        QString piece;
        int used = n;
        switch (token.unicode()) {
        case 'C':
            piece =
                loc.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + loc.timeFormat(QLocale::LongFormat);
            // Each c expands by itself, whatever the length of the run.
            used = 1;
            break;
        case 'D':
            if (n <= 4)
                piece = QString(n, QLatin1Char('d'));
            else
                piece = loc.dateFormat(n == 5 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        case 'Y':
            piece = n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            break;
        case 'M':
            piece = QString(std::min(n, 4), QLatin1Char('M'));
            break;
        case 'N':
            piece = n >= 2 ? QStringLiteral("mm") : QStringLiteral("m");
            break;
        case 'H':
            piece = n >= 2 ? QStringLiteral("hh") : QStringLiteral("h");
            if (!twelve)
                piece = piece.toUpper();
            break;
        case 'S':
            piece = n >= 2 ? QStringLiteral("ss") : QStringLiteral("s");
            break;
        case 'Z':
            piece = n >= 3 ? QStringLiteral("zzz") : QStringLiteral("z");
            break;
        case 'T':
            piece = loc.timeFormat(n >= 2 ? QLocale::LongFormat : QLocale::ShortFormat);
            break;
        case 'A': {
            QString rest = m.mid(i);
            QString lower = rest.toLower();
            if (lower.startsWith(QLatin1String("am/pm"))) {
                piece = rest[0].isUpper() ? QStringLiteral("AP") : QStringLiteral("ap");
                // The whole marker is consumed; otherwise its m would be read as a month.
                used = 5;
            } else if (lower.startsWith(QLatin1String("a/p"))) {
                piece = rest[0].isUpper() ? QStringLiteral("AP") : QStringLiteral("ap");
                used = 3;
            } else if (lower.startsWith(QLatin1String("ampm"))) {
                piece = QStringLiteral("AP");
                used = 4;
            } else {
                literal += m.mid(i, n);
            }
            break;
        }
        default:
            literal += m.mid(i, n);
            break;
        }
        if (!piece.isEmpty()) {
            flush();
            out += piece;
        }
        i += used;
    }
    flush();
    return out;
}

TTimestampClock::TTimestampClock() : Now([] { return QDateTime::currentMSecsSinceEpoch(); }) {}

std::string TTimestampClock::Format(const std::string& mask) {
    return FormatAt(mask, Now());
}

std::string TTimestampClock::FormatAt(const std::string& mask, int64_t now) {
    // INT64_MIN marks an empty cache, so the first call translates even a mask equal to the
    // initial empty m_mask.
    if (mask != m_mask || m_key == INT64_MIN) {
        m_mask = mask;
        m_qtFormat = TimeMaskToQtFormat(mask);
        m_millis = m_qtFormat.contains(QLatin1Char('z'));
        m_key = INT64_MIN;
    }
    // Rounds down before 1970 too: -1 gives second -1, where plain division would give 0 and merge
    // it with the second after the epoch.
    const int64_t key = m_millis ? now : (now >= 0 ? now / 1000 : (now - 999) / 1000);
    if (key != m_key) {
        m_key = key;
        m_text = FromQt(QLocale::system().toString(QDateTime::fromMSecsSinceEpoch(now), m_qtFormat));
    }
    return m_text;
}

std::string TTimestampClock::Today() {
    const int64_t now = Now();
    // The key is the second, not the day, so a change of local date is noticed within a second.
    const int64_t key = now >= 0 ? now / 1000 : (now - 999) / 1000;
    if (key != m_dayKey) {
        m_dayKey = key;
        m_day = FromQt(QDateTime::fromMSecsSinceEpoch(now).toString(QStringLiteral("ddMMyyyy")));
    }
    return m_day;
}
