#include "ui/SpotView.h"

#include <string>

#include "display/Colours.h"
#include "display/Screen.h"

namespace ui {

void printSpotStatus(kernel::Program& program) {
    kernel::SpotBoard& board = program.spots;
    if (!board.mailbox) return;
    display::Screen& screen = program.screen();
    const int row = screen.cursorRow, col = screen.cursorCol, fg = screen.foreground, bg = screen.background;
    board.shownStatus = kernel::spotStatus(board);
    std::string text = board.shownStatus;
    text.resize(spotStatusWidth, ' ');
    display::setTextPosition(screen, spotStatusRow, spotStatusColumn);
    display::setTextColor(screen, display::textColour, display::backgroundColour);
    display::printText(screen, text);
    display::setTextColor(screen, fg, bg);
    screen.cursorRow = row;
    screen.cursorCol = col;
}

void raiseAlert(kernel::Program& program, const kernel::Alert& alert) {
    display::Screen& screen = program.screen();
    const int row = screen.cursorRow, col = screen.cursorCol, fg = screen.foreground, bg = screen.background;
    std::string text = alert.line;
    text.resize(kernel::alertLineWidth, ' ');
    display::setTextPosition(screen, spotStatusRow, alertColumn);
    display::setTextColor(screen, alertColour, display::backgroundColour);
    display::printText(screen, text);
    display::setTextColor(screen, fg, bg);
    screen.cursorRow = row;
    screen.cursorCol = col;
    program.platform.beep();
    program.platform.notify(alert.summary, alert.body);
}

}  // namespace ui
