#include "app/FeatureTable.h"

#include <vector>

#include "features/AuBoundary.h"
#include "features/AuScan.h"
#include "features/AuWorkingArea.h"
#include "features/AuroraOverlay.h"
#include "features/FaiPath.h"
#include "features/Help.h"
#include "features/IsoflectionLoci.h"
#include "features/LiveMode.h"
#include "features/MapFrames.h"
#include "features/MenuKeys.h"
#include "features/PcxExport.h"
#include "features/Rotator.h"
#include "features/ResultExport.h"
#include "features/UserLocation.h"
#include "ui/ScatterDrawing.h"
#include "ui/SkyView.h"

namespace app {

namespace {

// The help page's legend swatches name the colours in the order drawn.
std::vector<kernel::Feature> makeTable() {
    using kernel::Feature;
    using kernel::LegendRow;
    std::vector<Feature> table;

    Feature f1;
    f1.functionKey = 1;
    f1.menuText = "F1: Plot Isoflection Locii";
    f1.menuRow = 23, f1.menuCol = 2;
    f1.helpKey = "F1", f1.helpText = "isoflection loci of a scatterer";
    f1.legendKey = "F1";
    f1.legend = {
        LegendRow{"loci of equal field angle: 90\xF8 black, and the pairs", {}},
        LegendRow{"",
                  {{1, "92/88"}, {2, "94/86"}, {3, "96/84"}, {4, "98/82"}, {5, "100/80"}, {6, "102/78"}}},
        LegendRow{"", {{features::partnerColour, "partners of your own location (F7)"}}},
    };
    f1.handler = features::plotIsoflectionLoci;
    table.push_back(f1);

    Feature f2;
    f2.functionKey = 2;
    f2.menuText = "F2: FAI Path Analysis";
    f2.menuRow = 24, f2.menuCol = 2;
    f2.helpKey = "F2", f2.helpText = "FAI path of two stations";
    f2.legendKey = "F2";
    f2.legend = {LegendRow{"",
                           {{ui::faiCloseColour, "reflection condition within 0.25\xF8"},
                            {ui::faiMarkColour, "within 0.75\xF8"}}}};
    f2.handler = features::analyseFaiPath;
    table.push_back(f2);

    Feature f3;
    f3.functionKey = 3;
    f3.menuText = "F3: AU (max. working area)";
    f3.menuRow = 25, f3.menuCol = 2;
    f3.helpKey = "F3", f3.helpText = "AU maximum working area";
    f3.legendKey = "F3";
    f3.legend = {LegendRow{"",
                           {{features::isoclinePointColour, "isocline points in range"},
                            {features::auLowDipColour, "loci below 71\xF8 of dip"},
                            {features::auHighDipColour, "from 71\xF8"}},
                           true}};
    f3.handler = features::plotAuWorkingArea;
    table.push_back(f3);

    Feature f4;
    f4.functionKey = 4;
    f4.menuText = "F4: AU (S. bound. @ K-idx)";
    f4.menuRow = 23, f4.menuCol = 30;
    f4.helpKey = "F4", f4.helpText = "AU southern boundary at a K-index";
    f4.legendKey = "F4";
    f4.legend = {LegendRow{"",
                           {{features::isoclinePointColour, "isocline points in range"},
                            {features::boundaryLocusColour, "loci of the K-index boundary"}},
                           true}};
    f4.handler = features::plotAuSouthernBoundary;
    table.push_back(f4);

    Feature f5;
    f5.functionKey = 5;
    f5.menuText = "F5: Clear Map           ";
    f5.menuRow = 24, f5.menuCol = 30;
    f5.helpKey = "F5", f5.helpText = "clear the map";
    f5.handler = features::clearMap;
    table.push_back(f5);

    Feature f6;
    f6.functionKey = 6;
    f6.menuText = "F6: Create PCX graphic";
    f6.menuRow = 25, f6.menuCol = 30;
    f6.helpKey = "F6", f6.helpText = "save the map as a PCX picture";
    f6.handler = features::exportPicture;
    table.push_back(f6);

    Feature f7;
    f7.functionKey = 7;
    f7.menuText = "F7: Set User Location";
    f7.menuRow = 23, f7.menuCol = 57;
    f7.helpKey = "F7", f7.helpText = "set your own location";
    f7.handler = features::setUserLocation;
    table.push_back(f7);

    Feature f8;
    f8.functionKey = 8;
    f8.menuText = "F8: Adj. Scattering Hgt.";
    f8.menuRow = 24, f8.menuCol = 57;
    f8.helpKey = "F8", f8.helpText = "scattering height 110,120,90,100";
    f8.handler = features::adjustScatteringHeight;
    table.push_back(f8);

    Feature f9;
    f9.functionKey = features::helpFunctionKey;
    f9.menuLetters = "?Hh";
    f9.helpKey = "F9", f9.helpText = "this help (? or H at the menu)";
    f9.handler = features::showHelp;
    table.push_back(f9);

    Feature f10;
    f10.functionKey = 10;
    f10.menuText = "F10: End Program";
    f10.menuRow = 25, f10.menuCol = 57;
    f10.helpKey = "F10", f10.helpText = "end a feature; at the menu, quit";
    f10.handler = features::endKeyHandler;
    table.push_back(f10);

    Feature quit;
    quit.menuLetters = "Qq";
    quit.helpKey = "Q", quit.helpText = "end the program (at the menu)";
    quit.handler = features::endProgram;
    table.push_back(quit);

    Feature entryMode;
    entryMode.menuLetters = "Kk";
    // L shares K's line on the help page (both are about how positions are
    // entered; the page has no row to spare).
    entryMode.helpKey = "K L", entryMode.helpText = "typed squares or clicks; live";
    entryMode.handler = features::toggleEntryMode;
    table.push_back(entryMode);

    Feature live;
    live.menuLetters = "Ll";
    live.handler = features::toggleLiveMode;
    table.push_back(live);

    Feature results;
    results.menuLetters = "Ee";
    results.helpKey = "E", results.helpText = features::exportHelpLine();
    results.handler = features::exportResultsByKey;
    results.scriptCommand = "export";
    results.commandHandler = features::exportResultsTo;
    table.push_back(results);

    // Ctrl+S (0x13): the captioned PNG, as E then P. In the browser the page
    // keeps Ctrl+S for its own Save PNG.
    Feature savePicture;
    savePicture.menuLetters = "\x13";
    savePicture.helpKey = "^S", savePicture.helpText = "save the captioned PNG (E, P)";
    savePicture.handler = features::saveCaptionedPictureByKey;
    table.push_back(savePicture);

    Feature fieldModel;
    fieldModel.menuLetters = "Mm";
    fieldModel.helpKey = "M", fieldModel.helpText = "field model: dip table or WMM";
    fieldModel.handler = features::toggleFieldModel;
    table.push_back(fieldModel);

    // The antenna rotator (--rotator MODEL[,PORT]); without one these keys
    // only say so. R in F2's click loop is read by that loop (features/FaiPath.cpp).
    Feature turn;
    turn.menuLetters = "Rr";
    turn.helpKey = "R", turn.helpText = "rotator: aim (S stop, P park)";
    turn.legendKey = "R ";
    turn.legend = {LegendRow{"", {{features::rotatorBeamColour, "antenna beam (yellow); R in F2 aims at a click"}}}};
    turn.handler = features::turnRotator;
    table.push_back(turn);

    Feature stop;
    stop.menuLetters = "Ss";
    // S and P share R's help line.
    stop.handler = features::stopRotator;
    table.push_back(stop);

    Feature park;
    park.menuLetters = "Pp";
    park.handler = features::parkRotator;
    table.push_back(park);
    Feature aurora;
    aurora.menuLetters = "Aa";
    aurora.helpKey = "A", aurora.helpText = "aurora oval (--aurora) on and off";
    aurora.legendKey = "A ";
    aurora.legend = {LegendRow{"", {{ui::auroraLowColour, "aurora 10 % or more likely"}, {ui::auroraHighColour, "50 % or more"}}}};
    aurora.handler = features::toggleAuroraOverlay;
    table.push_back(aurora);
    // Zoom and pan: a new frame made from the world atlas, the drawings
    // cleared as F5 does. Scan codes: 72 up, 80 down, 75 left, 77 right,
    // 71 Home, 73 Page Up, 81 Page Down.
    Feature zoomIn;
    zoomIn.menuLetters = "+=";
    zoomIn.menuScanCodes = "\x49";
    zoomIn.helpKey = "+ -", zoomIn.helpText = "zoom at the pointer (PgUp, PgDn)";
    zoomIn.handler = features::zoomIn;
    table.push_back(zoomIn);

    Feature zoomOut;
    zoomOut.menuLetters = "-_";
    zoomOut.menuScanCodes = "\x51";
    zoomOut.handler = features::zoomOut;
    table.push_back(zoomOut);

    Feature panNorth;
    panNorth.menuScanCodes = "\x48";
    panNorth.helpKey = "\x18\x19\x1B\x1A", panNorth.helpText = "move the map a quarter of its size";
    panNorth.handler = features::panNorth;
    table.push_back(panNorth);

    Feature panSouth;
    panSouth.menuScanCodes = "\x50";
    panSouth.handler = features::panSouth;
    table.push_back(panSouth);

    Feature panWest;
    panWest.menuScanCodes = "\x4B";
    panWest.handler = features::panWest;
    table.push_back(panWest);

    Feature panEast;
    panEast.menuScanCodes = "\x4D";
    panEast.handler = features::panEast;
    table.push_back(panEast);

    Feature home;
    home.menuScanCodes = "\x47";
    home.helpKey = "Home", home.helpText = "back to the map begun with";
    home.handler = features::goHome;
    table.push_back(home);

    Feature saveFrame;
    saveFrame.menuLetters = "Ww";
    saveFrame.helpKey = "W", saveFrame.helpText = "write this map as NAME.esp";
    saveFrame.handler = features::saveFrame;
    table.push_back(saveFrame);

    // Kept by the window for itself (full screen); listed on the help page
    // only. The browser keeps F11 too (its own full screen).
    Feature fullScreen;
    fullScreen.functionKey = 11;
    fullScreen.helpKey = "F11", fullScreen.helpText = "window: full screen on and off";
    table.push_back(fullScreen);

    return table;
}

}  // namespace

kernel::FeatureTable featureTable() {
    static const std::vector<kernel::Feature> table = makeTable();
    return table;
}

}  // namespace app
