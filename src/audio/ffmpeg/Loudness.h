#pragma once

#include <optional>
#include <string>

#include "SampleBlock.h"
#include "host/Cancellation.h"
#include "host/LoudnessFigure.h"
#include "host/ProgressCallback.h"

namespace audio {

// The loudness (EBU R128) and true peak of `path`, decoded and resampled to `form` (zeros: as it
// is), as libebur128 measures them; none with `reason` set when it cannot be decoded, is silent
// or `cancel` (which may be null) was asked.
std::optional<host::LoudnessFigure> MeasureFile(const std::string& path, OutputForm form,
                                                std::string& reason,
                                                const host::ProgressCallback& progress,
                                                const host::Cancellation* cancel);

}  // namespace audio
