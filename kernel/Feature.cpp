/*
 * Finds the feature that a function key or a key typed at the menu starts, taking the first match
 * in table order.
 */
#include "kernel/Feature.h"

namespace kernel {

const Feature* featureForFunctionKey(FeatureTable features, int key) {
    if (key <= 0) return nullptr;
    for (const Feature& feature : features) {
        if (feature.functionKey == key) return &feature;
    }
    return nullptr;
}

const Feature* featureForMenuKey(FeatureTable features, std::string_view key) {
    // A two-byte key that opens with a 0 byte is a scan code; a key of any other length except one
    // matches nothing.
    if (key.size() == 2 && key[0] == '\0') {
        for (const Feature& feature : features)
            if (feature.menuScanCodes.find(key[1]) != std::string_view::npos) return &feature;
        return nullptr;
    }
    if (key.size() != 1) return nullptr;
    for (const Feature& feature : features) {
        if (feature.menuLetters.find(key[0]) != std::string_view::npos) return &feature;
    }
    return nullptr;
}

}  // namespace kernel
