#include "app/FeatureTable.h"

#include <vector>

#include "features/AuBoundary.h"
#include "features/AuWorkingArea.h"
#include "features/AuroraOverlay.h"
#include "features/FaiPath.h"
#include "features/ForecastSlots.h"
#include "features/FullScreen.h"
#include "features/Help.h"
#include "features/IsoflectionLoci.h"
#include "features/LiveMode.h"
#include "features/MapFrames.h"
#include "features/MenuKeys.h"
#include "features/PcxExport.h"
#include "features/ResultExport.h"
#include "features/Rotator.h"
#include "features/SpotPage.h"
#include "features/SpotLayer.h"
#include "features/UserLocation.h"
#include "features/LossShading.h"

namespace app {

namespace {

// Each entry is defined in its feature's own file; this is only their order,
// which is the order of the help page's key list and of --help's.
constexpr kernel::Feature (*entries[])() = {
    features::isoflectionLociEntry,
    features::faiPathEntry,
    features::auWorkingAreaEntry,
    features::auBoundaryEntry,
    features::clearMapEntry,
    features::pcxExportEntry,
    features::userLocationEntry,
    features::scatteringHeightEntry,
    features::helpEntry,
    features::endKeyEntry,
    features::quitEntry,
    features::entryModeEntry,
    features::liveModeEntry,
    features::resultExportEntry,
    features::captionedPictureEntry,
    features::fieldModelEntry,
    features::lossShadingEntry,
    features::turnRotatorEntry,
    features::stopRotatorEntry,
    features::parkRotatorEntry,
    features::auroraEntry,
    features::earlierSlotEntry,
    features::laterSlotEntry,
    features::spotPageEntry,
    features::spotLayerEntry,
    features::zoomInEntry,
    features::zoomOutEntry,
    features::panNorthEntry,
    features::panSouthEntry,
    features::panWestEntry,
    features::panEastEntry,
    features::homeEntry,
    features::saveFrameEntry,
    features::switchViewEntry,
    features::fullScreenEntry,
};

}  // namespace

kernel::FeatureTable featureTable() {
    static const std::vector<kernel::Feature> table = [] {
        std::vector<kernel::Feature> made;
        for (const auto entry : entries) made.push_back(entry());
        return made;
    }();
    return table;
}

}  // namespace app
