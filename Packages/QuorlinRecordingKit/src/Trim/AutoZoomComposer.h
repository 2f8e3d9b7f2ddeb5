#pragma once

// The export of the video trim editor that zooms in on the recorded clicks.
class AutoZoomComposer {
public:
    AutoZoomComposer() = delete;

    struct Options {
        double zoomFactor = 1.8;
        double holdSeconds = 1.5;
        double transitionSeconds = 0.35;
    };
};
