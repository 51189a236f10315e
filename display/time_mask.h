#pragma once
// Timestamps in the user's mask (the classic picture format: "hh:mm:ss", "dd.mm.yyyy hh:nn", ...).
#include <QString>
#include <cstdint>
#include <functional>
#include <string>

// Translates a picture mask into a QDateTime format string. "hh:mm:ss" -> "HH:mm:ss": m behind
// an hour is the minute, n is always the minute, quoted text and other letters stay literal,
// c/t/tt/ddddd/dddddd become the system locale's short and long formats.
QString TimeMaskToQtFormat(const std::string& mask);

// Formats the current time with a mask. The text is built at most once per second (once per
// millisecond for masks that show milliseconds) and reused for every line in between.
class TTimestampClock {
public:
    // Milliseconds since the epoch; tests replace it.
    std::function<int64_t()> Now;

    TTimestampClock();
    std::string Format(const std::string& mask);
    // The same for a given time (milliseconds since the epoch), shown in local time.
    std::string FormatAt(const std::string& mask, int64_t msecs);
    // Today's date as "ddmmyyyy" (the name of the daily log).
    std::string Today();

private:
    std::string m_mask;
    QString m_qtFormat;
    bool m_millis = false;
    int64_t m_key = INT64_MIN;
    std::string m_text;
    int64_t m_dayKey = INT64_MIN;
    std::string m_day;
};
