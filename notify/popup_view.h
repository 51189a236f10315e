#pragma once
// What a popup's logic needs of its window: measuring, placing, opacity, showing and going away.
// The widget (notify/ui/popup_window.h) implements it; logic tests use a recording fake.
#include "notify/popup_rules.h"

#include <functional>
#include <string>

struct TPopupContent {
    std::string Title; // one blank when empty
    std::string Text;  // one blank when empty
    std::string Time;  // one blank without a time mask
    int Kind = 0;      // 0 private, 1 channel, 2 other
};

class IPopupView {
public:
    virtual ~IPopupView() = default;
    virtual TPopupMetrics Measure() = 0;
    virtual void Place(const QRect& rect) = 0;
    // 0..255; views without per-window opacity ignore it.
    virtual void SetAlpha(int alpha) = 0;
    // Shown on top without taking the focus.
    virtual void Show() = 0;
    // Mouse clicks, reported by the view after its own event handler has returned.
    std::function<void()> LeftClicked, RightClicked;
};
