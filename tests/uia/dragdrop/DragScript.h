#pragma once
// Drags played as scripts against a drop-target core, without a display: one
// step per platform call (enter, over, leave, drop), and a drag source whose
// platform loop plays a script. The framework's and the widget library's
// drag tests share them.
#include "VQ/UIA/DragDrop/DataObject.h"
#include "VQ/UIA/DragDrop/DragSourcePlatform.h"
#include "VQ/UIA/DragDrop/DropTargetCore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace VQ::UIA::Test {

struct tStep {
    char op; // e enter, o over, l leave, d drop
    std::int32_t x = 0;
    std::uint32_t keyState = 0;
    std::int32_t effect = 0; // what the platform must hear
};

// The effect the core answers the platform with; the step's x is taken from
// screen point (1000, 520).
inline std::int32_t runStep(DETAIL::DropTargetCore& core, const tStep& step, std::shared_ptr<DataObject> data,
                            std::int32_t allowed)
{
    const tPoint screen{1000 + step.x, 520};
    switch (step.op) {
    case 'e':
        return core.dragEnter(std::move(data), step.keyState, screen, allowed);
    case 'o':
        return core.dragOver(step.keyState, screen, allowed);
    case 'd':
        return core.drop(step.keyState, screen, allowed);
    default:
        core.dragLeave();
        return 0;
    }
}

// Plays the steps one after another and checks the effect the platform hears
// at each; a leave answers nothing. `what` names the case in failures.
inline void expectEffects(DETAIL::DropTargetCore& core, const std::vector<tStep>& steps,
                          const std::shared_ptr<DataObject>& data, std::int32_t allowed, const char* what)
{
    for (const tStep& step : steps)
        if (step.op != 'l')
            EXPECT_EQ(runStep(core, step, data, allowed), step.effect) << what << " at " << step.op << step.x;
        else
            runStep(core, step, nullptr, allowed);
}

// Plays the steps as the platform's drag loop would; with escape, the drag
// ends by Escape after them.
class ScriptedDrag final : public DETAIL::DragSourcePlatform {
public:
    ScriptedDrag(DETAIL::DropTargetCore& core, std::vector<tStep> steps, bool escape, std::int32_t allowed)
        : m_core(core), m_steps(std::move(steps)), m_escape(escape), m_allowed(allowed)
    {
    }
    DETAIL::tDragOutcome runDrag(const std::shared_ptr<DataObject>& data, std::int32_t,
                                 const std::optional<tDragImage>& image) override
    {
        shownImage = image;
        DETAIL::tDragOutcome outcome;
        for (const tStep& step : m_steps)
            outcome.effect = runStep(m_core, step, data, m_allowed);
        if (m_escape) {
            m_core.dragLeave();
            return {0, true};
        }
        return outcome;
    }

    std::optional<tDragImage> shownImage; // what the drag was given to show

private:
    DETAIL::DropTargetCore& m_core;
    std::vector<tStep> m_steps;
    bool m_escape;
    std::int32_t m_allowed;
};

} // namespace VQ::UIA::Test
