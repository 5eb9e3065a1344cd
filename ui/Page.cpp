#include "ui/Page.h"

namespace ui {

void waitForPageKey(kernel::Program& program, int ownFunctionKey) {
    platform::InputQueue& input = program.platform.input;
    for (;;) {
        program.platform.pump();
        if (input.quitRequested) throw kernel::EndProgram{0};
        if (!input.keys.empty()) {
            input.keys.pop_front();
            return;
        }
        if (!input.functionKeys.empty()) {
            if (ownFunctionKey != 0 && input.functionKeys.front() == ownFunctionKey) input.functionKeys.pop_front();
            return;
        }
        if (!program.platform.waitForInput()) throw kernel::EndProgram{0};
    }
}

std::string nextPageKey(kernel::Program& program, int ownFunctionKey) {
    platform::InputQueue& input = program.platform.input;
    for (;;) {
        program.platform.pump();
        if (input.quitRequested) throw kernel::EndProgram{0};
        if (!input.keys.empty()) {
            std::string key = std::move(input.keys.front());
            input.keys.pop_front();
            return key;
        }
        if (!input.functionKeys.empty()) {
            if (ownFunctionKey != 0 && input.functionKeys.front() == ownFunctionKey) input.functionKeys.pop_front();
            return {};
        }
        if (!program.platform.waitForInput()) throw kernel::EndProgram{0};
    }
}

}  // namespace ui
