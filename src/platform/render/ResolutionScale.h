// The scene's resolution as a share of the screen's, chosen from measured frame times: it steps down while
// frames come slower than the target rate and, long after, tries a step back up while they keep it, so a slow
// phone keeps its frame rate and a fast one its sharpness. GL-free, fed by whoever shows the frames.
#pragma once

namespace platform {

class ResolutionScale {
public:
    struct Options {
        float min = 0.5f;                 // the lowest share of the screen's resolution along each side
        float max = 1.0f;                 // the highest
        double targetSeconds = 1 / 60.0;  // the frame time aimed at
        int window = 20;                  // frames looked at together before a step down is decided
        int patience = 180;               // frames in a row at the target rate before a step up is tried
        int holdAfterDown = 3600;         // and frames since the last step down (a minute at 60 Hz)
    };
    ResolutionScale() : ResolutionScale(Options{}) {}
    explicit ResolutionScale(Options options);

    // One frame's time from the one before it, in seconds. Returns true when the scale changed.
    bool AddFrame(double seconds);
    float scale() const { return scale_; }  // min to max; max until frames say otherwise

private:
    Options o_;
    float scale_;
    int frames_ = 0;      // frames in the current window
    int late_ = 0;        // of them, frames slower than the target
    int goodFrames_ = 0;  // frames in a row at the target rate
    int sinceDown_;       // frames since the last step down
};

}  // namespace platform
