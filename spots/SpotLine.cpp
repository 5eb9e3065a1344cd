#include "spots/SpotLine.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "geodesy/GridSquare.h"
#include "spots/Band.h"

namespace spots {

namespace {

constexpr std::size_t maxCallBytes = 20;
constexpr std::size_t maxFrequencyBytes = 14;

bool isBlank(char ch) { return ch == ' ' || ch == '\t'; }
bool isAlnum(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) != 0; }
bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

std::string upper(std::string_view text) {
    std::string out;
    for (char ch : text) out += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return out;
}

std::string lower(std::string_view text) {
    std::string out;
    for (char ch : text) out += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (isBlank(text.front()) || text.front() == '\r' || text.front() == '\n')) text.remove_prefix(1);
    while (!text.empty() && (isBlank(text.back()) || text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    return text;
}

// The next blank-separated token of `text` from `pos`, `pos` moved past it.
std::string_view nextToken(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && isBlank(text[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < text.size() && !isBlank(text[pos])) ++pos;
    return text.substr(start, pos - start);
}

bool isCallText(std::string_view text) {
    if (text.empty() || text.size() > maxCallBytes) return false;
    bool letterOrDigit = false;
    for (char ch : text) {
        if (isAlnum(ch)) letterOrDigit = true;
        else if (ch != '/' && ch != '-' && ch != '#') return false;
    }
    return letterOrDigit;
}

// "1834Z" -> 1114; -1 when not a time.
int minuteOfTime(std::string_view token) {
    if (token.size() != 5 || (token[4] != 'Z' && token[4] != 'z')) return -1;
    for (int k = 0; k < 4; ++k) {
        if (!isDigit(token[k])) return -1;
    }
    const int hours = (token[0] - '0') * 10 + (token[1] - '0');
    const int minutes = (token[2] - '0') * 10 + (token[3] - '0');
    if (hours > 23 || minutes > 59) return -1;
    return hours * 60 + minutes;
}

// A square in a token such as "(IO91)" or "IO91"; empty when none. The
// 8-character extended form (JO62QM45) is read to its 6 characters.
std::string squareOf(std::string_view token) {
    if (token.size() >= 2 && token.front() == '(' && token.back() == ')') token = token.substr(1, token.size() - 2);
    if (token.size() == 8 && isDigit(token[6]) && isDigit(token[7])) token = token.substr(0, 6);
    if (!geodesy::isGridSquare(token)) return {};
    std::string square = upper(token);
    // "RR73" is an FT8 sign-off, not the square in the Arctic Ocean.
    if (square == "RR73") return {};
    return square;
}

// A square found in a comment and where it stands.
struct SquareAt {
    std::size_t begin = 0, end = 0;
    std::string square;
};

// The squares standing as words of the comment (not inside a longer word).
std::vector<SquareAt> squaresIn(std::string_view text) {
    std::vector<SquareAt> found;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (!isAlnum(text[pos])) {
            ++pos;
            continue;
        }
        std::size_t end = pos;
        while (end < text.size() && isAlnum(text[end])) ++end;
        std::string square = squareOf(text.substr(pos, end - pos));
        if (!square.empty()) found.push_back({pos, end, std::move(square)});
        pos = end;
    }
    return found;
}

// What stands between the two squares of a pair: "<>", ">", "<", "-", "->",
// "/", or a word in angle brackets ("<ES>"), blanks around it allowed.
bool isPairSeparator(std::string_view between) {
    between = trimmed(between);
    if (between == "<>" || between == ">" || between == "<" || between == "-" || between == "->" || between == "<->" ||
        between == "/" || between == "=>")
        return true;
    if (between.size() >= 3 && between.front() == '<' && between.back() == '>') {
        for (char ch : between.substr(1, between.size() - 2)) {
            if (!isAlnum(ch) && ch != '-') return false;
        }
        return true;
    }
    return false;
}

// A signal report marked for aurora: 5a, 55a, 59A, 579a.
bool isAuroraReport(std::string_view token) {
    if (token.size() < 2 || token.size() > 4) return false;
    if (token.back() != 'a' && token.back() != 'A') return false;
    for (std::size_t k = 0; k + 1 < token.size(); ++k) {
        if (!isDigit(token[k])) return false;
    }
    return token[0] >= '1' && token[0] <= '5';
}

// The modes a comment names, as a log writes them.
constexpr const char* knownModes[] = {"CW", "SSB", "USB", "LSB", "FM", "AM", "FT8", "FT4", "JT65", "JT65A", "JT65B", "JT65C",
                                      "JT6M", "JT4", "Q65", "Q65A", "Q65B", "Q65C", "Q65D", "MSK144", "FSK441", "ISCAT",
                                      "FST4", "PSK31", "RTTY", "JS8", "WSPR"};

std::string modeOf(std::string_view token) {
    const std::string name = upper(token);
    for (const char* mode : knownModes) {
        if (name == mode) return name;
    }
    return {};
}

// "20", "20deg", "20dgr" -> degrees 0..360; nothing otherwise.
std::optional<float> degreesOf(std::string_view token, bool unitRequired) {
    std::size_t digits = 0;
    while (digits < token.size() && digits < 4 && isDigit(token[digits])) ++digits;
    if (digits == 0 || digits > 3) return std::nullopt;
    const std::string unit = lower(token.substr(digits));
    if (!(unit == "deg" || unit == "dgr" || (!unitRequired && unit.empty()))) return std::nullopt;
    const int value = std::atoi(std::string(token.substr(0, digits)).c_str());
    if (value > 360) return std::nullopt;
    return static_cast<float>(value == 360 ? 0 : value);
}

// The words of a comment: runs of letters, digits and '-' (E-skip),
// anything else separates them.
std::vector<std::string_view> wordsOf(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (!isAlnum(text[pos]) && text[pos] != '-') {
            ++pos;
            continue;
        }
        std::size_t end = pos;
        while (end < text.size() && (isAlnum(text[end]) || text[end] == '-')) ++end;
        std::string_view word = text.substr(pos, end - pos);
        while (!word.empty() && word.front() == '-') word.remove_prefix(1);
        while (!word.empty() && word.back() == '-') word.remove_suffix(1);
        if (!word.empty()) words.push_back(word);
        pos = end;
    }
    return words;
}

}  // namespace

Propagation propagationWord(std::string_view token) {
    const std::string word = lower(token);
    if (word == "au" || word == "aur" || word == "aurora" || word == "aue" || word == "au-e" || isAuroraReport(token))
        return Propagation::Aurora;
    if (word == "fai") return Propagation::Fai;
    // "es" in lower case is telegraphy's "and" (tnx es 73): only ES and Es.
    if (token == "ES" || token == "Es" || word == "e-skip" || word == "eskip" || word == "sporadic-e" || word == "spor-e")
        return Propagation::Es;
    // Likewise "tr" and "ms" in lower case are not propagation words.
    if (token == "TR" || token == "Tr" || word == "tropo" || word == "trop") return Propagation::Tropo;
    if (token == "MS" || word == "meteor" || word == "meteors" || word == "msk144" || word == "fsk441")
        return Propagation::MeteorScatter;
    if (word == "eme") return Propagation::Other;
    return Propagation::Unknown;
}

void readComment(std::string_view comment, Spot& spot) {
    // The squares: a pair names both ends, a single one the heard station.
    const std::vector<SquareAt> squares = squaresIn(comment);
    bool paired = false;
    for (std::size_t k = 0; k + 1 < squares.size() && !paired; ++k) {
        if (isPairSeparator(comment.substr(squares[k].end, squares[k + 1].begin - squares[k].end))) {
            if (spot.spotterSquare.empty()) spot.spotterSquare = squares[k].square;
            if (spot.dxSquare.empty()) spot.dxSquare = squares[k + 1].square;
            paired = true;
        }
    }
    if (!paired && !squares.empty() && spot.dxSquare.empty()) spot.dxSquare = squares.front().square;

    const std::vector<std::string_view> words = wordsOf(comment);
    for (std::size_t k = 0; k < words.size(); ++k) {
        const std::string_view word = words[k];
        const Propagation said = propagationWord(word);
        if (said != Propagation::Unknown && spot.said == Propagation::Unknown) spot.said = said;
        if (spot.mode.empty()) spot.mode = modeOf(word);
        if (!spot.headingDeg) {
            const std::string name = lower(word);
            if (name.rfind("qtf", 0) == 0 && name.size() > 3) {
                spot.headingDeg = degreesOf(word.substr(3), false);
            } else if ((name == "qtf" || name == "beam") && k + 1 < words.size()) {
                spot.headingDeg = degreesOf(words[k + 1], false);
            } else {
                spot.headingDeg = degreesOf(word, true);
            }
        }
    }
    // "20°" in Latin-1 or UTF-8: the digits before the sign.
    if (!spot.headingDeg) {
        for (std::size_t pos = 0; pos < comment.size(); ++pos) {
            const unsigned char ch = static_cast<unsigned char>(comment[pos]);
            if (ch != 0xB0 && !(ch == 0xC2 && pos + 1 < comment.size() && static_cast<unsigned char>(comment[pos + 1]) == 0xB0)) continue;
            std::size_t start = pos;
            while (start > 0 && isDigit(comment[start - 1])) --start;
            if (start < pos && (start == 0 || !isAlnum(comment[start - 1]))) {
                spot.headingDeg = degreesOf(comment.substr(start, pos - start), false);
                break;
            }
        }
    }
}

LineResult readSpotLine(std::string_view line, bool keepHf) {
    LineResult result;
    line = trimmed(line);
    if (line.empty()) {
        result.verdict = LineVerdict::Blank;
        return result;
    }
    if (line.size() > maxLineBytes) return result;
    for (char ch : line) {
        const unsigned char byte = static_cast<unsigned char>(ch);
        if ((byte < 0x20 && ch != '\t') || byte == 0x7F) return result;
    }
    if (line.size() < 6 || lower(line.substr(0, 6)) != "dx de ") return result;

    Spot& spot = result.spot;
    std::size_t pos = 6;
    // The spotter, to its colon, perhaps with its square: "G4ABC(IO91):".
    const std::size_t colon = line.find(':', pos);
    if (colon == std::string_view::npos) return result;
    std::string_view spotter = trimmed(line.substr(pos, colon - pos));
    const std::size_t open = spotter.find('(');
    if (open != std::string_view::npos) {
        spot.spotterSquare = squareOf(spotter.substr(open));
        spotter = trimmed(spotter.substr(0, open));
    }
    if (!isCallText(spotter)) return result;
    spot.spotter = upper(spotter);
    pos = colon + 1;

    const std::string_view frequency = nextToken(line, pos);
    if (frequency.empty() || frequency.size() > maxFrequencyBytes) return result;
    std::size_t dots = 0;
    for (char ch : frequency) {
        if (ch == '.') ++dots;
        else if (!isDigit(ch)) return result;
    }
    if (dots > 1 || !isDigit(frequency.front())) return result;
    spot.frequencyKhz = std::strtod(std::string(frequency).c_str(), nullptr);

    const std::string_view call = nextToken(line, pos);
    if (!isCallText(call)) return result;
    spot.dx = upper(call);

    // The rest: the comment, then the time, then perhaps the spotter's square.
    std::string_view rest = trimmed(line.substr(pos));
    std::vector<std::pair<std::size_t, std::string_view>> tokens;
    for (std::size_t at = 0;;) {
        while (at < rest.size() && isBlank(rest[at])) ++at;
        const std::size_t start = at;
        const std::string_view token = nextToken(rest, at);
        if (token.empty()) break;
        tokens.emplace_back(start, token);
    }
    std::size_t commentEnd = rest.size();
    for (std::size_t k = tokens.size(); k-- > 0 && k + 3 > tokens.size();) {
        const int minute = minuteOfTime(tokens[k].second);
        if (minute < 0) continue;
        if (k + 2 == tokens.size()) {
            // After the time only the node's square may stand.
            const std::string square = squareOf(tokens[k + 1].second);
            if (square.empty()) continue;
            if (spot.spotterSquare.empty()) spot.spotterSquare = square;
        }
        spot.minuteOfDay = minute;
        commentEnd = tokens[k].first;
        break;
    }
    const std::string_view comment = trimmed(rest.substr(0, commentEnd));
    for (char ch : comment) spot.comment += static_cast<unsigned char>(ch) >= 0x80 ? '?' : ch;
    readComment(comment, spot);

    const std::optional<Band> band = bandOfKhz(spot.frequencyKhz);
    if (!band || (*band == Band::Hf && !keepHf)) {
        result.verdict = LineVerdict::OutOfBand;
        return result;
    }
    spot.band = *band;
    result.verdict = LineVerdict::Spot;
    return result;
}

}  // namespace spots
