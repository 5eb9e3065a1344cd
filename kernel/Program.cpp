#include "kernel/Program.h"

#include <limits>

namespace kernel {

namespace {

// Marks a handler as running for as long as it runs, however it ends.
struct RunningHandler {
    Program& program;
    int key;
    RunningHandler(Program& p, int k) : program(p), key(k) { program.handlerRunning[key] = true; }
    ~RunningHandler() { program.handlerRunning[key] = false; }
    RunningHandler(const RunningHandler&) = delete;
    RunningHandler& operator=(const RunningHandler&) = delete;
};

// A "Redo from start" left by an earlier refused reply goes once a reply has
// been taken: under the next prompt it would make a good reply look refused.
void clearRedoMessage(display::Screen& screen, int row) {
    constexpr std::string_view message = "Redo from start";
    if (row < 1 || row > display::textRows) return;
    if (display::textRow(screen, row).compare(0, message.size(), message) != 0) return;
    const int cursorRow = screen.cursorRow, cursorCol = screen.cursorCol;
    display::setTextPosition(screen, row, 1);
    display::printText(screen, std::string(message.size(), ' '));
    screen.cursorRow = cursorRow;  // may stand behind column 80: not through setTextPosition
    screen.cursorCol = cursorCol;
}

void dispatchFunctionKeys(Program& program) {
    // Start-up passes no step boundary, so a key pressed meanwhile waits in
    // the queue and is acted on at the menu's first boundary.
    auto& keys = program.platform.input.functionKeys;
    // Take the first key whose handler is not running; a key pressed while its
    // own handler runs waits until that handler has ended.
    for (auto it = keys.begin(); it != keys.end();) {
        const int key = *it;
        const Feature* feature = featureForFunctionKey(program.features, key);
        if (feature == nullptr || feature->handler == nullptr) {
            it = keys.erase(it);
            continue;
        }
        if (program.handlerRunning[key]) {
            ++it;
            continue;
        }
        keys.erase(it);
        removeLiveResult(program);
        {
            RunningHandler running(program, key);
            feature->handler(program);
        }
        // The handler may have taken or added keys: start again from the front.
        it = keys.begin();
    }
}

}  // namespace

void stepBoundary(Program& program) {
    if (program.live.drawing) return;
    program.platform.pump();
    if (program.platform.input.quitRequested) throw EndProgram{0};
    if (!program.platform.input.functionKeys.empty()) dispatchFunctionKeys(program);
    auto& commands = program.platform.input.commands;
    while (!commands.empty()) {
        const platform::InputQueue::Command command = commands.front();
        commands.pop_front();
        removeLiveResult(program);
        for (const Feature& feature : program.features) {
            if (feature.scriptCommand != nullptr && command.verb == feature.scriptCommand && feature.commandHandler)
                feature.commandHandler(program, command.argument);
        }
    }
}

long quietSteps(const Program& program) {
    if (program.live.drawing) return std::numeric_limits<long>::max();
    const platform::InputQueue& input = program.platform.input;
    if (input.quitRequested || !input.functionKeys.empty() || !input.commands.empty()) return 0;
    return program.platform.quietPumps();
}

void passQuietSteps(Program& program, long count) {
    if (program.live.drawing || count <= 0) return;
    program.platform.passQuietPumps(count);
}

void waitStep(Program& program) {
    stepBoundary(program);
    waitForInput(program);
}

void waitForInput(Program& program) {
    if (!program.platform.waitForInput()) throw EndProgram{0};
    if (program.platform.input.quitRequested) throw EndProgram{0};
}

std::string pollKey(Program& program) { return platform::pollKey(program.platform); }

platform::Reply readLine(Program& program, std::string_view prompt, platform::ReplyKind kind,
                         std::string_view defaultAnswer) {
    platform::Reply reply;
    try {
        reply = platform::readLine(program.platform, prompt, kind, defaultAnswer, endKey);
    } catch (const platform::InputClosed&) {
        throw EndProgram{0};
    }
    clearRedoMessage(program.screen(), reply.redoRow);
    // The entry has been ended: function keys pressed while it was typed are
    // acted on now, before the reply is used (F5 abandons it, F10 stops the
    // analysis that asked for it).
    stepBoundary(program);
    return reply;
}

void removeLiveResult(Program& program) { removeLiveResult(program.live, program.screen()); }

bool featureRunning(const Program& program, int exceptKey) {
    if (program.state.letterFeatureRunning) return true;
    for (std::size_t key = 1; key < program.handlerRunning.size(); ++key) {
        if (static_cast<int>(key) != exceptKey && program.handlerRunning[key]) return true;
    }
    return false;
}

void returnToMenu() { throw ReturnToMenu{}; }

void mouseShow(Program& program) {
    program.platform.mouseShow();
    program.state.pointerShown = true;
}

void mouseHide(Program& program) {
    program.platform.mouseHide();
    program.state.pointerShown = false;
}

}  // namespace kernel
