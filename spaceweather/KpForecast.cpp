#include "spaceweather/KpForecast.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <string_view>

#include "spaceweather/FeedText.h"
#include "spaceweather/Json.h"

namespace spaceweather {

namespace {

// Why a row is left out; the order is the order of the counts in the notice.
enum class Skip { Time, NotASlot, Missing, NotANumber, OutOfRange, Kind, FutureSeen, Duplicate, Count };

constexpr std::array<const char*, static_cast<std::size_t>(Skip::Count)> skipNames = {
    "without a readable time", "not at a slot's start", "null", "not a number", "outside 0 to 9",
    "of unknown kind", "observed in the future", "duplicated"};

// Collects the rows of a forecast into slots.
struct Slots {
    UnixSeconds now;
    std::vector<KpSlot> slots;  // as read
    std::array<std::size_t, static_cast<std::size_t>(Skip::Count)> skips{};
    UnixSeconds lastStart = 0;
    std::size_t outOfOrder = 0;

    void skip(Skip why) { ++skips[static_cast<std::size_t>(why)]; }

    void add(std::optional<UnixSeconds> start, std::optional<double> kp, bool numeric, std::optional<KpSlotKind> kind) {
        if (!start) return skip(Skip::Time);
        if (*start % kpInterval != 0) return skip(Skip::NotASlot);
        if (!numeric) return skip(Skip::NotANumber);
        if (!kp) return skip(Skip::Missing);
        if (!(*kp >= 0 && *kp <= 9)) return skip(Skip::OutOfRange);
        if (!kind) return skip(Skip::Kind);
        // An interval that has not begun cannot have been seen.
        if (*kind != KpSlotKind::Predicted && *start > now + futureTolerance) return skip(Skip::FutureSeen);
        if (!slots.empty() && *start < lastStart) ++outOfOrder;
        lastStart = std::max(lastStart, *start);
        slots.push_back({*start, *kp, *kind});
    }

    KpForecastRead finish(KpForecastFormat format) {
        KpForecastRead read;
        read.format = format;
        // In time order; of two rows for one slot the first in the file stays.
        std::stable_sort(slots.begin(), slots.end(),
                         [](const KpSlot& a, const KpSlot& b) { return a.start < b.start; });
        std::vector<KpSlot> kept;
        for (const KpSlot& slot : slots) {
            if (!kept.empty() && kept.back().start == slot.start) skip(Skip::Duplicate);
            else kept.push_back(slot);
        }
        read.outOfOrder = outOfOrder;
        for (std::size_t k = 0; k < skips.size(); ++k) {
            if (skips[k] == 0) continue;
            read.skipped += skips[k];
            if (!read.skippedWhy.empty()) read.skippedWhy += ", ";
            read.skippedWhy += std::to_string(skips[k]) + " " + skipNames[k];
        }
        for (std::size_t k = 1; k < kept.size(); ++k)
            read.gaps += static_cast<std::size_t>((kept[k].start - kept[k - 1].start) / kpInterval - 1);
        if (kept.empty()) {
            read.error = "no K-index forecast slot in it";
            if (read.skipped > 0) read.error += " (" + std::to_string(read.skipped) + " rows skipped: " + read.skippedWhy + ")";
            return read;
        }
        if (kept.back().start < now - feedSpan) {
            read.error = "its newest slot is dated " + formatUtc(kept.back().start) + ", older than " +
                         std::to_string(feedSpan / 86400) + " days";
            return read;
        }
        read.forecast.asOf = kept.front().start;
        for (const KpSlot& slot : kept)
            if (slot.kind != KpSlotKind::Predicted) read.forecast.asOf = slot.start;
        read.forecast.slots = std::move(kept);
        read.ok = true;
        return read;
    }
};

std::optional<KpSlotKind> kindFrom(std::string_view text) {
    if (text == "observed") return KpSlotKind::Observed;
    if (text == "estimated") return KpSlotKind::Estimated;
    if (text == "predicted") return KpSlotKind::Predicted;
    return std::nullopt;
}

// A JSON cell's K-index: nullopt for null, an empty string or none;
// `numeric` false for anything that is not a number.
std::optional<double> kpCell(const JsonCell* cell, bool& numeric) {
    numeric = true;
    if (cell == nullptr || cell->kind == JsonKind::Null) return std::nullopt;
    if (cell->kind == JsonKind::Number) return cell->number;
    if (cell->kind == JsonKind::String && cell->text.empty()) return std::nullopt;
    if (cell->kind == JsonKind::String) {
        const std::optional<double> n = numberFrom(cell->text);
        numeric = n.has_value();
        return n;
    }
    numeric = false;
    return std::nullopt;
}

void addJsonRow(Slots& slots, const JsonCell* time, const JsonCell* kp, const JsonCell* kind) {
    bool numeric = true;
    const std::optional<double> value = kpCell(kp, numeric);
    std::optional<UnixSeconds> start;
    if (time != nullptr && time->kind == JsonKind::String) start = parseTimeTag(time->text);
    std::optional<KpSlotKind> k;
    if (kind != nullptr && kind->kind == JsonKind::String) k = kindFrom(kind->text);
    slots.add(start, value, numeric, k);
}

KpForecastRead readJson(std::span<const std::uint8_t> bytes, UnixSeconds now) {
    Slots slots{now, {}, {}, 0, 0};
    KpForecastFormat format = KpForecastFormat::Unknown;
    std::size_t timeColumn = SIZE_MAX, kpColumn = SIZE_MAX, kindColumn = SIZE_MAX;
    std::string refusal;
    const JsonRows rows = readJsonRows(bytes, {}, [&](const JsonRow& row) {
        if (row.number == 1) {
            if (row.kind == JsonKind::Array) {
                for (std::size_t k = 0; k < row.cells.size(); ++k) {
                    const JsonCell& name = row.cells[k];
                    if (name.kind != JsonKind::String) continue;
                    if (name.text == "time_tag") timeColumn = k;
                    if (name.text == "kp" || name.text == "Kp") kpColumn = k;
                    if (name.text == "observed") kindColumn = k;
                }
                if (timeColumn == SIZE_MAX || kpColumn == SIZE_MAX || kindColumn == SIZE_MAX) {
                    refusal = "not a K-index forecast (no \"time_tag\", \"kp\" and \"observed\" columns)";
                    return false;
                }
                format = KpForecastFormat::NoaaArrays;
                return true;
            }
            if (row.kind == JsonKind::Object && row.member("time_tag") && row.member("observed")) {
                format = KpForecastFormat::NoaaObjects;
            } else {
                refusal = "not a K-index forecast (no \"time_tag\" and \"observed\")";
                return false;
            }
        }
        if (format == KpForecastFormat::NoaaArrays) {
            if (row.kind != JsonKind::Array) {
                slots.skip(Skip::Time);
                return true;
            }
            const auto cell = [&](std::size_t k) { return k < row.cells.size() ? &row.cells[k] : nullptr; };
            addJsonRow(slots, cell(timeColumn), cell(kpColumn), cell(kindColumn));
            return true;
        }
        if (row.kind != JsonKind::Object) {
            slots.skip(Skip::Time);
            return true;
        }
        const JsonCell* kp = row.member("kp");
        addJsonRow(slots, row.member("time_tag"), kp ? kp : row.member("Kp"), row.member("observed"));
        return true;
    });
    KpForecastRead read;
    if (!refusal.empty()) read.error = refusal;
    else if (!rows.error.empty()) read.error = rows.error;
    else if (rows.rootKind != JsonKind::Array || format == KpForecastFormat::Unknown)
        read.error = "not a K-index forecast (not a list of rows)";
    if (!read.error.empty()) return read;
    return slots.finish(format);
}

constexpr std::array<std::string_view, 12> monthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::optional<int> monthFrom(std::string_view name) {
    for (std::size_t k = 0; k < monthNames.size(); ++k)
        if (name == monthNames[k]) return static_cast<int>(k) + 1;
    return std::nullopt;
}

std::optional<int> smallWhole(std::string_view text) {
    if (text.empty() || text.size() > 4) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The text product: ":Issued: 2026 May 27 1230 UTC", then after the line
// "NOAA Kp index breakdown ..." a row of dates ("May 27  May 28  May 29")
// and eight rows of slots.
KpForecastRead readText(std::span<const std::uint8_t> bytes, UnixSeconds now) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    KpForecastRead read;
    std::optional<UnixSeconds> issued;
    std::size_t table = SIZE_MAX;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::vector<std::string_view> t = tokens(lines[k]);
        if (t.size() >= 6 && t[0] == ":Issued:") {
            const std::optional<int> year = smallWhole(t[1]), month = monthFrom(t[2]), day = smallWhole(t[3]),
                                     hhmm = smallWhole(t[4]);
            if (year && month && day && hhmm)
                issued = utcSeconds(*year, *month, *day, *hhmm / 100, *hhmm % 100, 0);
        }
        if (lines[k].find("NOAA Kp index breakdown") != std::string_view::npos && table == SIZE_MAX) table = k + 1;
    }
    if (table == SIZE_MAX) {
        read.error = "not a K-index forecast (no \"NOAA Kp index breakdown\" table)";
        return read;
    }
    if (!issued) {
        read.error = "a K-index forecast without a readable \":Issued:\" line";
        return read;
    }
    // The row of dates: the first line after the title that is not blank.
    while (table < lines.size() && tokens(lines[table]).empty()) ++table;
    std::vector<UnixSeconds> days;
    if (table < lines.size()) {
        const std::vector<std::string_view> t = tokens(lines[table]);
        int issuedYear = 1970, issuedMonth = 1;
        {
            const std::int64_t day = *issued / 86400;
            // The civil date of the issue, by stepping from the year's guess.
            for (int y = 1970 + static_cast<int>(day / 366); y < 1970 + static_cast<int>(day / 365) + 2; ++y)
                if (daysFromCivil(y, 1, 1) <= day) issuedYear = y;
            for (int m = 1; m <= 12; ++m)
                if (daysFromCivil(issuedYear, m, 1) <= day) issuedMonth = m;
        }
        for (std::size_t k = 0; k + 1 < t.size(); k += 2) {
            const std::optional<int> month = monthFrom(t[k]), day = smallWhole(t[k + 1]);
            if (!month || !day) break;
            // A table issued in December may reach into January.
            const int year = *month < issuedMonth - 6 ? issuedYear + 1 : issuedYear;
            const std::optional<UnixSeconds> midnight = utcSeconds(year, *month, *day, 0, 0, 0);
            if (!midnight) break;
            days.push_back(*midnight);
        }
    }
    if (days.empty()) {
        read.error = "a K-index forecast without a readable row of dates";
        return read;
    }
    Slots slots{now, {}, {}, 0, 0};
    for (std::size_t k = table + 1; k < lines.size(); ++k) {
        const std::vector<std::string_view> t = tokens(lines[k]);
        if (t.empty()) break;
        // "00-03UT", "21-00UT".
        const std::string_view hours = t[0];
        const std::optional<int> from = hours.size() == 7 && hours[2] == '-' && hours.substr(5) == "UT"
                                            ? smallWhole(hours.substr(0, 2))
                                            : std::nullopt;
        if (!from) break;
        std::size_t column = 0;
        for (std::size_t w = 1; w < t.size() && column < days.size(); ++w) {
            if (t[w].front() == '(') continue;  // the storm level of the value before
            const std::optional<double> kp = numberFrom(t[w]);
            const UnixSeconds start = days[column] + static_cast<UnixSeconds>(*from) * 3600;
            const KpSlotKind kind = start <= *issued ? KpSlotKind::Estimated : KpSlotKind::Predicted;
            slots.add(*from < 24 ? std::optional<UnixSeconds>(start) : std::nullopt, kp, kp.has_value(), kind);
            ++column;
        }
    }
    read = slots.finish(KpForecastFormat::ThreeDayText);
    read.outOfOrder = 0;  // the table runs down its columns: out of order by its nature
    if (read.ok) read.forecast.asOf = *issued;
    return read;
}

}  // namespace

const char* slotKindName(KpSlotKind kind) {
    switch (kind) {
    case KpSlotKind::Observed: return "observed";
    case KpSlotKind::Estimated: return "estimated";
    case KpSlotKind::Predicted: break;
    }
    return "predicted";
}

std::size_t slotAt(const KpForecast& forecast, UnixSeconds time) {
    for (std::size_t k = 0; k < forecast.slots.size(); ++k)
        if (forecast.slots[k].start <= time && time < forecast.slots[k].start + kpInterval) return k;
    return SIZE_MAX;
}

KpForecastRead readKpForecast(std::span<const std::uint8_t> bytes, UnixSeconds now) {
    KpForecastRead read;
    const std::size_t at = firstNonBlank(bytes);
    if (at >= bytes.size()) {
        read.error = "empty";
        return read;
    }
    if (looksLikeHtml(bytes)) {
        read.error = "an HTML page, not a K-index forecast";
        return read;
    }
    if (bytes[at] == '[' || bytes[at] == '{') return readJson(bytes, now);
    return readText(bytes, now);
}

}  // namespace spaceweather
