#include <cstddef>

#include "scatter/DipTable.h"

namespace scatter {

bool parseDipTable(std::span<const std::uint8_t> bytes, DipTable& table) {
    if (bytes.size() < dipFileBytes) return false;
    // Record k = 81 i + j holds element (j, i): the same order as the table.
    for (std::size_t k = 0; k < table.values.size(); ++k) {
        const auto raw = static_cast<std::uint16_t>(bytes[2 * k] | (bytes[2 * k + 1] << 8));
        table.values[k] = static_cast<float>(static_cast<std::int16_t>(raw));
    }
    return true;
}

}  // namespace scatter
