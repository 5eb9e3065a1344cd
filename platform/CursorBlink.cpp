#include "platform/CursorBlink.h"

#include <cmath>

namespace platform {

namespace {

bool sameCursor(const TextCursor& a, const TextCursor& b) { return a.shown == b.shown && a.row == b.row && a.col == b.col; }

// Whole blink halves since `since`.
double halvesSince(double since, double now) { return std::floor((now - since) / cursorBlink_ms); }

}  // namespace

void CursorBlink::follow(const TextCursor& cursor, double now) {
    if (sameCursor(cursor, cursor_)) return;
    cursor_ = cursor;
    since_ = now;
}

bool CursorBlink::onAt(double now) const {
    return cursor_.shown && std::fmod(halvesSince(since_, now), 2.0) == 0.0;
}

double CursorBlink::untilNextChange(double now) const {
    if (!cursor_.shown) return -1;
    return since_ + (halvesSince(since_, now) + 1) * cursorBlink_ms - now;
}

}  // namespace platform
