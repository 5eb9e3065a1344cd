/*
 * Reads World Magnetic Model coefficients from JSON into a WmmModel. parseWmmJson checks for an
 * object, an integer n_max and a numeric epoch, then reads the four coefficient arrays through
 * readArray. Each array is cut to the count that n_max needs in triangular (n, m) order. The
 * result is built in a local model and moved into the caller's only after every array has been
 * read, so a failure leaves `model` as it was.
 */
#include "dipgen/Wmm.h"

#include <nlohmann/json.hpp>

namespace dipgen {

namespace {

constexpr int maxDegree = scatter::wmmMaxDegree;

// Row n starts at n(n+1)/2, so (2, 1) is 3 + 1 = 4, and n_max = 12 needs index(12, 12) + 1 = 78 +
// 12 + 1 = 91 values.
inline std::size_t coefficientIndex(int n, int m) { return static_cast<std::size_t>(n * (n + 1) / 2 + m); }

bool readArray(const nlohmann::json& root, const char* key, std::size_t count, std::vector<double>& out,
               std::string& error) {
    auto it = root.find(key);
    if (it == root.end() || !it->is_array()) {
        error = std::string("the coefficient file has no array \"") + key + "\"";
        return false;
    }
    // Longer arrays are accepted; values past `count` are ignored.
    if (it->size() < count) {
        error = std::string("the array \"") + key + "\" holds " + std::to_string(it->size()) +
                " values, n_max asks for " + std::to_string(count);
        return false;
    }
    out.assign(count, 0.0);
    for (std::size_t k = 0; k < count; ++k) {
        const auto& v = (*it)[k];
        // is_number also accepts integers, so a coefficient written as 0 is read as 0.0.
        if (!v.is_number()) {
            error = std::string("value ") + std::to_string(k) + " of \"" + key + "\" is not a number";
            return false;
        }
        out[k] = v.get<double>();
    }
    return true;
}

}  // namespace

bool parseWmmJson(const std::string& text, WmmModel& model, std::string& error) {
    // With exceptions off, a syntax error yields a discarded value instead of throwing.
    nlohmann::json root = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded() || !root.is_object()) {
        error = "the coefficient file is not a JSON object";
        return false;
    }
    auto nMax = root.find("n_max");
    auto epoch = root.find("epoch");
    // is_number_integer rejects a degree written as 12.0.
    if (nMax == root.end() || !nMax->is_number_integer() || epoch == root.end() || !epoch->is_number()) {
        error = "the coefficient file lacks a whole \"n_max\" or a numeric \"epoch\"";
        return false;
    }
    WmmModel parsed;
    parsed.nMax = nMax->get<int>();
    parsed.epoch = epoch->get<double>();
    if (parsed.nMax < 1 || parsed.nMax > maxDegree) {
        error = "n_max " + std::to_string(parsed.nMax) + " is outside 1.." + std::to_string(maxDegree);
        return false;
    }
    auto name = root.find("name");
    // A missing or non-string name gives "unnamed".
    parsed.name = (name != root.end() && name->is_string()) ? name->get<std::string>() : std::string("unnamed");
    const std::size_t count = coefficientIndex(parsed.nMax, parsed.nMax) + 1;
    if (!readArray(root, "main_field_coeff_g", count, parsed.g, error) ||
        !readArray(root, "main_field_coeff_h", count, parsed.h, error) ||
        !readArray(root, "secular_var_coeff_g", count, parsed.gDot, error) ||
        !readArray(root, "secular_var_coeff_h", count, parsed.hDot, error)) {
        return false;
    }
    model = std::move(parsed);
    return true;
}

}  // namespace dipgen
