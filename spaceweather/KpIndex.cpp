#include "spaceweather/KpIndex.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "spaceweather/FeedText.h"
#include "spaceweather/Json.h"

namespace spaceweather {

namespace {

// Collects the values of a file and picks the newest.
struct Collector {
    UnixSeconds now;
    KpRead read;
    bool have = false;

    bool refuse(const std::string& why) {
        if (read.error.empty()) read.error = why;
        return false;
    }
    // A real value at a time: checked, then kept when it is the newest.
    bool add(double kp, UnixSeconds time) {
        if (!(kp >= 0 && kp <= 9)) {
            char text[64];
            std::snprintf(text, sizeof text, "a K-index of %g, outside 0 to 9", kp);
            return refuse(text);
        }
        if (time > now + futureTolerance) return refuse("a K-index dated " + formatUtc(time) + ", in the future");
        if (!have || time >= read.value.time) read.value = {kp, time, 0};
        have = true;
        return true;
    }
    KpRead finish() {
        if (read.error.empty() && !have) read.error = "no K-index value in it";
        if (read.error.empty() && read.value.time < now - feedSpan)
            read.error = "its newest K-index is dated " + formatUtc(read.value.time) + ", older than " +
                         std::to_string(feedSpan / 86400) + " days";
        read.ok = read.error.empty();
        read.value.interval = read.format == KpFormat::NoaaOneMinute ? 0 : kpInterval;
        return read;
    }
};

std::optional<UnixSeconds> timeOf(const JsonCell* value) {
    if (value == nullptr || value->kind != JsonKind::String) return std::nullopt;
    return parseTimeTag(value->text);
}

// A K-index member: nullopt for null or missing; `bad` for anything that is
// not a number.
std::optional<double> kpOf(const JsonCell* value, bool& bad) {
    if (value == nullptr || value->kind == JsonKind::Null) return std::nullopt;
    if (value->kind == JsonKind::Number) return value->number;
    if (value->kind == JsonKind::String) {
        if (value->text.empty()) return std::nullopt;
        const std::optional<double> n = numberFrom(value->text);
        if (!n) bad = true;
        return n;
    }
    bad = true;
    return std::nullopt;
}

// One row's K-index (`kp`, or `bad` when it is not a number) at the time in
// `timeValue` into the collector; a row without a K-index is passed over.
// False when the reading stops at this row.
bool addRow(Collector& c, std::size_t rowNumber, const std::optional<double>& kp, bool bad, const JsonCell* timeValue) {
    if (bad) {
        c.refuse("row " + std::to_string(rowNumber) + " has a K-index that is not a number");
        return false;
    }
    if (!kp) return true;
    const std::optional<UnixSeconds> time = timeOf(timeValue);
    if (!time) {
        c.refuse("row " + std::to_string(rowNumber) + " has no readable time");
        return false;
    }
    return c.add(*kp, *time);
}

// The rows of a JSON feed as they are read. The first row tells the shape:
//   - a list of lists: the first row names the columns, each further row is
//     a time and a K-index in them (the further rows are counted from 1);
//   - a list of objects, each with its time and K-index as members: the
//     1-minute feed's ("estimated_kp", else "kp_index") or the 3-hour one's
//     ("Kp" or "kp").
struct JsonRowsReader {
    Collector& c;
    enum class Shape { Unknown, Table, Objects } shape = Shape::Unknown;
    std::size_t timeColumn = SIZE_MAX, kpColumn = SIZE_MAX;
    bool firstNamesKp = false;

    bool first(const JsonRow& row) {
        if (row.kind == JsonKind::Array) {
            shape = Shape::Table;
            c.read.format = KpFormat::NoaaArrays;
            for (std::size_t k = 0; k < row.cells.size(); ++k) {
                const JsonCell& name = row.cells[k];
                if (name.kind != JsonKind::String) continue;
                if (name.text == "time_tag") timeColumn = k;
                if (name.text == "Kp" || name.text == "kp") kpColumn = k;
            }
            if (timeColumn == SIZE_MAX || kpColumn == SIZE_MAX)
                return c.refuse("a table without \"time_tag\" and \"Kp\" columns");
            return true;
        }
        if (row.kind == JsonKind::Object) {
            shape = Shape::Objects;
            c.read.format = row.member("kp_index") || row.member("estimated_kp") ? KpFormat::NoaaOneMinute
                                                                                 : KpFormat::NoaaObjects;
            firstNamesKp = row.member("Kp") != nullptr || row.member("kp") != nullptr;
            return objectRow(row);
        }
        return c.refuse("JSON that is not a list of K-index rows");
    }
    bool tableRow(const JsonRow& row) {
        const std::size_t number = row.number - 1;
        if (row.kind != JsonKind::Array) return c.refuse("row " + std::to_string(number) + " is not a list");
        if (kpColumn >= row.cells.size() || timeColumn >= row.cells.size()) return true;
        bool bad = false;
        const std::optional<double> kp = kpOf(&row.cells[kpColumn], bad);
        return addRow(c, number, kp, bad, &row.cells[timeColumn]);
    }
    bool objectRow(const JsonRow& row) {
        if (row.kind != JsonKind::Object) return c.refuse("row " + std::to_string(row.number) + " is not an object");
        bool bad = false;
        std::optional<double> kp;
        if (c.read.format == KpFormat::NoaaOneMinute) {
            kp = kpOf(row.member("estimated_kp"), bad);
            if (!kp && !bad) kp = kpOf(row.member("kp_index"), bad);
        } else {
            const JsonCell* member = row.member("Kp");
            kp = kpOf(member ? member : row.member("kp"), bad);
        }
        return addRow(c, row.number, kp, bad, row.member("time_tag"));
    }
    bool take(const JsonRow& row) {
        if (row.number == 1) return first(row);
        return shape == Shape::Table ? tableRow(row) : objectRow(row);
    }
};

KpRead readJson(std::span<const std::uint8_t> bytes, UnixSeconds now) {
    Collector c{now, {}, false};
    JsonRowsReader reader{c};
    std::size_t rows = 0;
    const JsonRows read = readJsonRows(bytes, {}, [&](const JsonRow& row) {
        rows = row.number;
        return reader.take(row);
    });
    if (!c.read.error.empty()) return c.finish();
    if (!read.error.empty()) {
        c.refuse(read.error);
    } else if (read.rootKind != JsonKind::Array) {
        c.refuse("JSON that is not a list of K-index rows");
    } else if (rows == 0) {
        c.refuse("an empty list");
    } else if (!c.have && reader.shape == JsonRowsReader::Shape::Objects &&
               c.read.format == KpFormat::NoaaObjects && !reader.firstNamesKp) {
        c.refuse("objects without a \"Kp\" member");
    }
    return c.finish();
}

std::optional<int> wholeFrom(std::string_view text) {
    if (text.empty() || text.size() > 6) return std::nullopt;
    int value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        value = value * 10 + (ch - '0');
    }
    return value;
}

// A value of the text formats: nullopt when missing (negative), `bad` when
// not a number.
std::optional<double> textKp(std::string_view token, bool& bad) {
    const std::optional<double> n = numberFrom(token);
    if (!n) {
        bad = true;
        return std::nullopt;
    }
    if (*n < 0 && std::fabs(*n + 1) < 1e-9) return std::nullopt;  // -1, -1.000: missing
    return n;
}

KpRead readText(std::span<const std::uint8_t> bytes, UnixSeconds now) {
    Collector c{now, {}, false};
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::size_t lineNumber = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        const std::vector<std::string_view> t = tokens(line);
        if (t.empty() || t[0][0] == '#' || t[0][0] == ':') continue;
        const std::string where = "line " + std::to_string(lineNumber);
        KpFormat shape = KpFormat::Unknown;
        if (t.size() == 10 && t[3].find('.') != std::string_view::npos) shape = KpFormat::GfzNowcast;
        else if (t.size() >= 28 && t.size() <= 32) shape = KpFormat::DailyIndices;
        if (shape == KpFormat::Unknown || (c.read.format != KpFormat::Unknown && shape != c.read.format)) {
            c.refuse(where + " is not K-index data");
            break;
        }
        c.read.format = shape;
        const std::optional<int> year = wholeFrom(t[0]), month = wholeFrom(t[1]), day = wholeFrom(t[2]);
        if (!year || !month || !day || t[0].size() != 4) {
            c.refuse(where + " has no readable date");
            break;
        }
        bool bad = false;
        if (shape == KpFormat::GfzNowcast) {
            const std::optional<double> hour = numberFrom(t[3]);
            const std::optional<double> kp = textKp(t[7], bad);
            std::optional<UnixSeconds> time;
            if (hour && *hour >= 0 && *hour < 24) {
                time = utcSeconds(*year, *month, *day, 0, 0, 0);
                if (time) *time += static_cast<UnixSeconds>(std::lround(*hour * 3600.0));
            }
            if (bad || !time) {
                c.refuse(where + " is not K-index data");
                break;
            }
            if (kp && !c.add(*kp, *time)) break;
        } else {
            const std::optional<UnixSeconds> midnight = utcSeconds(*year, *month, *day, 0, 0, 0);
            if (!midnight) {
                c.refuse(where + " has no readable date");
                break;
            }
            bool stop = false;
            for (std::size_t k = 0; k < 8 && !stop; ++k) {
                const std::optional<double> kp = textKp(t[t.size() - 8 + k], bad);
                if (bad) {
                    c.refuse(where + " has a K-index that is not a number");
                    stop = true;
                } else if (kp && !c.add(*kp, *midnight + static_cast<UnixSeconds>(k) * 3 * 3600)) {
                    stop = true;
                }
            }
            if (stop) break;
        }
    }
    if (c.read.error.empty() && c.read.format == KpFormat::Unknown) c.refuse("no K-index data in it");
    return c.finish();
}

}  // namespace

bool looksLikeHtml(std::span<const std::uint8_t> bytes) {
    const std::size_t at = firstNonBlank(bytes);
    if (at < bytes.size() && bytes[at] == '<') return true;
    std::string head;
    for (std::size_t k = at; k < bytes.size() && k < at + 1024; ++k)
        head.push_back(static_cast<char>(std::tolower(bytes[k])));
    return head.find("<html") != std::string::npos || head.find("<!doctype") != std::string::npos;
}

KpRead readKpIndex(std::span<const std::uint8_t> bytes, UnixSeconds now) {
    const std::size_t at = firstNonBlank(bytes);
    if (at >= bytes.size()) {
        KpRead read;
        read.error = "empty";
        return read;
    }
    if (looksLikeHtml(bytes)) {
        KpRead read;
        read.error = "an HTML page, not K-index data";
        return read;
    }
    if (bytes[at] == '[' || bytes[at] == '{') return readJson(bytes, now);
    return readText(bytes, now);
}

}  // namespace spaceweather
