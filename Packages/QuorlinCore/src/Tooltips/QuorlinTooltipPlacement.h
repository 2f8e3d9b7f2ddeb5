#pragma once

// The side of the control the bubble tooltip prefers.
enum class QuorlinTooltipPlacement {
    above,
    below,
};
