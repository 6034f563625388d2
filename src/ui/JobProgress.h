#pragma once

namespace ui {

// How both windows show a long job: one that ends within kProgressDelayMilliseconds shows nothing
// but the busy cursor; a longer one gets a small progress window with kProgressText, a bar of
// kProgressSteps steps that follows the job's progress, redrawn every kProgressRedrawMilliseconds,
// and a Cancel button.
inline constexpr int kProgressDelayMilliseconds = 300;
inline constexpr const char* kProgressText = "Working...";
inline constexpr int kProgressSteps = 1000;
inline constexpr int kProgressRedrawMilliseconds = 50;

}  // namespace ui
