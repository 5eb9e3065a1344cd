// ADIF logs: the tagged form (.adi, <NAME:LENGTH[:TYPE]>data ... <EOR>) and
// the XML form (.adx, <RECORD><NAME>data</NAME>...</RECORD>).
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <string>

#include "geodesy/GridSquare.h"
#include "spots/Band.h"
#include "spots/Classify.h"
#include "spots/SpotLine.h"
#include "spots/SpotLog.h"

namespace spots {

namespace {

// A known field longer than this is not a value of its kind: the record is
// not read. (Fields the program does not use may be of any length.)
constexpr std::size_t maxFieldBytes = 256;
// A tag longer than this is not a tag.
constexpr std::size_t maxTagBytes = 128;

// The fields the program reads, by their lower-case names.
constexpr const char* usedFields[] = {"call", "gridsquare", "my_gridsquare", "band", "freq", "prop_mode", "qso_date",
                                      "time_on", "ant_az", "mode", "submode", "station_callsign", "operator", "comment"};

bool isUsed(const std::string& name) {
    for (const char* used : usedFields) {
        if (name == used) return true;
    }
    return false;
}

std::string lower(std::string_view text) {
    std::string out;
    for (char ch : text) out += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

std::string upper(std::string_view text) {
    std::string out;
    for (char ch : text) out += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return out;
}

std::string trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return std::string(text);
}

bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return false;
    }
    return true;
}

bool isCall(std::string_view text) {
    if (text.empty() || text.size() > 20) return false;
    for (char ch : text) {
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '/' && ch != '-') return false;
    }
    return true;
}

bool validDate(std::string_view date) {
    if (date.size() != 8 || !allDigits(date)) return false;
    const int year = std::atoi(std::string(date.substr(0, 4)).c_str());
    const int month = std::atoi(std::string(date.substr(4, 2)).c_str());
    const int day = std::atoi(std::string(date.substr(6, 2)).c_str());
    if (year < 1930 || month < 1 || month > 12 || day < 1) return false;
    static constexpr int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= monthDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// "1834" or "183412" -> 1114; -1 when not a time.
int minuteOfTimeOn(std::string_view time) {
    if ((time.size() != 4 && time.size() != 6) || !allDigits(time)) return -1;
    const int hours = (time[0] - '0') * 10 + (time[1] - '0');
    const int minutes = (time[2] - '0') * 10 + (time[3] - '0');
    const int seconds = time.size() == 6 ? (time[4] - '0') * 10 + (time[5] - '0') : 0;
    if (hours > 23 || minutes > 59 || seconds > 59) return -1;
    return hours * 60 + minutes;
}

Propagation propagationOfMode(const std::string& propMode) {
    const std::string mode = upper(propMode);
    if (mode == "AUR" || mode == "AUE") return Propagation::Aurora;
    if (mode == "FAI") return Propagation::Fai;
    if (mode == "ES") return Propagation::Es;
    if (mode == "TR") return Propagation::Tropo;
    if (mode == "MS") return Propagation::MeteorScatter;
    if (mode.empty()) return Propagation::Unknown;
    return Propagation::Other;  // EME, F2, SAT, RPT, ION, ...
}

// A log's square (4, 6 or 8 characters) to 6 or 4; empty when it is none.
std::string squareField(const std::string& text) {
    const std::string_view square = std::string_view(text).substr(0, text.size() >= 6 ? 6 : text.size());
    if (text.size() == 5 || text.size() == 7 || text.size() > 8 || !geodesy::isGridSquare(square)) return {};
    if (text.size() == 8 && !allDigits(std::string_view(text).substr(6))) return {};
    return upper(square);
}

using Fields = std::map<std::string, std::string>;

enum class RecordVerdict { Spot, NotRead, OutOfBand };

// One record's used fields into a spot.
RecordVerdict spotOfRecord(const Fields& fields, const ReadOptions& options, Spot& spot) {
    auto field = [&](const char* name) -> std::string {
        const auto found = fields.find(name);
        return found == fields.end() ? std::string() : trimmed(found->second);
    };
    spot.dx = upper(field("call"));
    if (!isCall(spot.dx)) return RecordVerdict::NotRead;
    spot.spotter = upper(field("station_callsign"));
    if (spot.spotter.empty()) spot.spotter = upper(field("operator"));
    if (!spot.spotter.empty() && !isCall(spot.spotter)) return RecordVerdict::NotRead;

    std::optional<Band> band;
    const std::string frequency = field("freq");
    if (!frequency.empty()) {
        char* end = nullptr;
        const double mhz = std::strtod(frequency.c_str(), &end);
        if (end == frequency.c_str() || *end != '\0' || !(mhz > 0 && mhz < 1e6)) return RecordVerdict::NotRead;
        spot.frequencyKhz = mhz * 1000.0;
        band = bandOfKhz(spot.frequencyKhz);
    }
    const std::string bandName = field("band");
    if (!bandName.empty()) {
        const std::optional<Band> named = bandOfName(bandName);
        if (!named) return RecordVerdict::NotRead;
        band = named;  // the band field wins over a frequency outside it
    }
    if (bandName.empty() && frequency.empty()) return RecordVerdict::NotRead;
    if (!band || (*band == Band::Hf && !options.keepHf)) return RecordVerdict::OutOfBand;
    spot.band = *band;

    const std::string date = field("qso_date");
    if (!date.empty()) {
        if (!validDate(date)) return RecordVerdict::NotRead;
        spot.date = date;
    }
    const std::string time = field("time_on");
    if (!time.empty()) {
        spot.minuteOfDay = minuteOfTimeOn(time);
        if (spot.minuteOfDay < 0) return RecordVerdict::NotRead;
    }
    // A square that is not one is left out; the contact is still read.
    spot.dxSquare = squareField(field("gridsquare"));
    spot.spotterSquare = squareField(field("my_gridsquare"));

    spot.mode = upper(field("submode"));
    if (spot.mode.empty()) spot.mode = upper(field("mode"));
    const std::string azimuth = field("ant_az");
    if (!azimuth.empty()) {
        char* end = nullptr;
        const double degrees = std::strtod(azimuth.c_str(), &end);
        if (end != azimuth.c_str() && *end == '\0' && degrees >= 0 && degrees <= 360)
            spot.headingDeg = static_cast<float>(degrees == 360 ? 0.0 : degrees);
    }
    const std::string comment = field("comment");
    for (char ch : comment) spot.comment += (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) >= 0x7F) ? ' ' : ch;
    spot.said = propagationOfMode(field("prop_mode"));
    // Without PROP_MODE the comment's words may say it (squares and heading
    // from the fields above are kept).
    if (spot.said == Propagation::Unknown) readComment(spot.comment, spot);
    classify(spot, options.kIndex);
    return RecordVerdict::Spot;
}

void addRecord(SpotLog& log, const Fields& fields, bool broken, const ReadOptions& options) {
    if (broken) {
        ++log.notRead;
        return;
    }
    Spot spot;
    switch (spotOfRecord(fields, options, spot)) {
    case RecordVerdict::Spot: log.spots.push_back(std::move(spot)); break;
    case RecordVerdict::NotRead: ++log.notRead; break;
    case RecordVerdict::OutOfBand: ++log.outOfBand; break;
    }
}

// Keeps a field the program reads; a used field too long to be one breaks the record.
void keepField(Fields& fields, bool& broken, const std::string& name, std::string_view value) {
    if (!isUsed(name)) return;
    if (value.size() > maxFieldBytes) {
        broken = true;
        return;
    }
    fields[name] = std::string(value);
}

std::size_t findNoCase(std::string_view bytes, std::string_view word, std::size_t from) {
    for (std::size_t pos = from; pos + word.size() <= bytes.size(); ++pos) {
        std::size_t k = 0;
        while (k < word.size() && std::tolower(static_cast<unsigned char>(bytes[pos + k])) == word[k]) ++k;
        if (k == word.size()) return pos;
    }
    return std::string_view::npos;
}

SpotLog readAdi(std::string_view bytes, const ReadOptions& options) {
    SpotLog log;
    std::size_t pos = 0;
    // A header is any text that does not begin with '<', up to <EOH>.
    std::size_t start = 0;
    while (start < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[start]))) ++start;
    const bool hasHeader = start < bytes.size() && bytes[start] != '<';
    Fields fields;
    bool broken = false;
    bool inHeader = hasHeader;
    while (pos < bytes.size()) {
        const std::size_t open = bytes.find('<', pos);
        if (open == std::string_view::npos) break;
        std::size_t close = open + 1;
        while (close < bytes.size() && close - open <= maxTagBytes && bytes[close] != '>' && bytes[close] != '<') ++close;
        if (close >= bytes.size() || bytes[close] != '>') {
            // A '<' that opens no tag (text in a header or a comment).
            if (!inHeader) broken = true;
            pos = open + 1;
            continue;
        }
        const std::string tag = lower(bytes.substr(open + 1, close - open - 1));
        pos = close + 1;
        if (tag == "eoh") {
            inHeader = false;
            fields.clear();
            broken = false;
            continue;
        }
        if (tag == "eor") {
            if (!inHeader) addRecord(log, fields, broken, options);
            fields.clear();
            broken = false;
            continue;
        }
        const std::size_t colon = tag.find(':');
        if (colon == std::string::npos || colon == 0) {
            if (!inHeader) broken = true;
            continue;
        }
        const std::string name = tag.substr(0, colon);
        std::string length = tag.substr(colon + 1);
        const std::size_t typeColon = length.find(':');
        if (typeColon != std::string::npos) length = length.substr(0, typeColon);
        if (!allDigits(length) || length.size() > 9) {
            if (!inHeader) broken = true;
            continue;
        }
        const std::size_t size = static_cast<std::size_t>(std::strtoul(length.c_str(), nullptr, 10));
        if (size > bytes.size() - pos) {
            // The length runs past the end: nothing after it can be trusted.
            if (!inHeader) broken = true;
            pos = bytes.size();
            break;
        }
        const std::string_view value = bytes.substr(pos, size);
        // A length that runs over the record's end: the record is broken
        // and the reading takes up again at that end, so that the next
        // record is not lost with it.
        const std::size_t recordEnd = findNoCase(value, "<eor>", 0);
        if (recordEnd != std::string_view::npos) {
            if (!inHeader) broken = true;
            pos += recordEnd;
            continue;
        }
        if (!inHeader) keepField(fields, broken, name, value);
        pos += size;
    }
    // A record that did not end.
    if (!inHeader && (!fields.empty() || broken)) ++log.notRead;
    return log;
}

// ----- ADX ---------------------------------------------------------------------------

// XML's five entities and numeric references (ASCII only; others become '?').
bool xmlDecoded(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        if (text[pos] != '&') {
            out += text[pos];
            continue;
        }
        const std::size_t semicolon = text.find(';', pos);
        if (semicolon == std::string_view::npos || semicolon - pos > 10) return false;
        const std::string entity(text.substr(pos + 1, semicolon - pos - 1));
        if (entity == "amp") out += '&';
        else if (entity == "lt") out += '<';
        else if (entity == "gt") out += '>';
        else if (entity == "quot") out += '"';
        else if (entity == "apos") out += '\'';
        else if (entity.size() > 1 && entity[0] == '#') {
            const long code = entity[1] == 'x' ? std::strtol(entity.c_str() + 2, nullptr, 16) : std::strtol(entity.c_str() + 1, nullptr, 10);
            out += code > 0 && code < 0x7F ? static_cast<char>(code) : '?';
        } else return false;
        pos = semicolon;
    }
    return true;
}

// The elements of one record: <NAME>text</NAME> (attributes allowed, as
// USERDEF and APP_ fields have them); false when it is not well formed.
bool adxFields(std::string_view record, Fields& fields, bool& broken) {
    std::size_t pos = 0;
    while (true) {
        const std::size_t open = record.find('<', pos);
        if (open == std::string_view::npos) return trimmed(record.substr(pos)).empty();
        if (!trimmed(record.substr(pos, open - pos)).empty()) return false;
        const std::size_t close = record.find('>', open);
        if (close == std::string_view::npos || close - open > maxTagBytes) return false;
        std::string_view tag = record.substr(open + 1, close - open - 1);
        pos = close + 1;
        if (!tag.empty() && tag.back() == '/') continue;  // an empty element
        const std::size_t blank = tag.find_first_of(" \t\r\n");
        const std::string name = lower(tag.substr(0, blank));
        if (name.empty() || name[0] == '/' || name[0] == '!' || name[0] == '?') return false;
        const std::string end = "</" + name;
        const std::size_t endAt = findNoCase(record, end, pos);
        if (endAt == std::string_view::npos) return false;
        const std::size_t endClose = record.find('>', endAt);
        if (endClose == std::string_view::npos) return false;
        std::string value;
        if (!xmlDecoded(record.substr(pos, endAt - pos), value)) return false;
        keepField(fields, broken, name, value);
        pos = endClose + 1;
    }
}

SpotLog readAdx(std::string_view bytes, const ReadOptions& options) {
    SpotLog log;
    std::size_t pos = 0;
    while (true) {
        std::size_t open = findNoCase(bytes, "<record", pos);
        // "<records>" is the list, not a record.
        while (open != std::string_view::npos && open + 7 < bytes.size() && bytes[open + 7] != '>' && bytes[open + 7] != ' ')
            open = findNoCase(bytes, "<record", open + 7);
        if (open == std::string_view::npos) break;
        const std::size_t bodyStart = bytes.find('>', open);
        if (bodyStart == std::string_view::npos) {
            ++log.notRead;
            break;
        }
        const std::size_t end = findNoCase(bytes, "</record>", bodyStart);
        if (end == std::string_view::npos) {
            ++log.notRead;  // a record that did not end
            break;
        }
        Fields fields;
        bool broken = false;
        if (!adxFields(bytes.substr(bodyStart + 1, end - bodyStart - 1), fields, broken)) broken = true;
        addRecord(log, fields, broken, options);
        pos = end + 9;
    }
    return log;
}

}  // namespace

SpotLog readAdif(std::string_view bytes, const ReadOptions& options) {
    std::size_t start = 0;
    while (start < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[start]))) ++start;
    const bool xml = bytes.substr(start, 5) == "<?xml" || findNoCase(bytes.substr(0, std::min<std::size_t>(bytes.size(), 4096)), "<adx", 0) != std::string_view::npos;
    return xml ? readAdx(bytes, options) : readAdi(bytes, options);
}

}  // namespace spots
